// The one message handler and its line format.

#include "app/Logging.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Checks the text built for a log line, first from made-up contexts and then from a real qDebug
// call that passes through Qt's message handler. The handler belongs to the whole process, so the
// last test puts back the one it replaced.
class tst_Logging : public QObject {
    Q_OBJECT

private slots:
    void prefixCarriesTimeSignatureAndLine()
    {
        QMessageLogContext context("file.cpp", 42, "void Foo::bar(int)", "default");
        const QString line = Logging::formatMessage(QtDebugMsg, context, "value 7");
        QRegularExpression shape(R"(^\[\d\d:\d\d\.\d\d\d void Foo::bar\(int\) 42\] value 7$)");
        QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
    }

    void lineWithoutContextKeepsTheTime()
    {
        QMessageLogContext context;
        const QString line = Logging::formatMessage(QtWarningMsg, context, "from Qt");
        QVERIFY2(QRegularExpression(R"(^\[\d\d:\d\d\.\d\d\d\] from Qt$)").match(line).hasMatch(), qPrintable(line));
    }

    void plainCategoryIsWrittenAsItStands()
    {
        // The category alone drops the prefix, time included, although function and line are set.
        QMessageLogContext context("file.cpp", 42, "int qMain(int, char**)", lcPlain().categoryName());
        QCOMPARE(Logging::formatMessage(QtDebugMsg, context, "Kanoro is already running"),
            QString("Kanoro is already running"));
    }

    void handlerFormatsRealCalls()
    {
        // Built with QT_MESSAGELOGCONTEXT, so even release builds keep the context.
        QMessageLogContext captured;
        QString capturedLine;
        // A lambda used as a plain function pointer cannot capture, so it reaches the local string
        // through this static pointer.
        static QString *sink = nullptr;
        sink = &capturedLine;
        Logging::install();
        // qInstallMessageHandler returns the handler it replaces, which is how the one set by
        // install() is obtained.
        const QtMessageHandler ours = qInstallMessageHandler(nullptr);
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            *sink = Logging::formatMessage(type, context, message);
        });
        // Must stay directly above the qDebug call, whose line number it works out.
        const int line = __LINE__ + 1;
        qDebug() << "hello" << 3;
        qInstallMessageHandler(ours);
        QVERIFY2(capturedLine.contains(QString("tst_Logging::handlerFormatsRealCalls() %1] hello 3").arg(line)),
            qPrintable(capturedLine));
        Q_UNUSED(captured)
    }
};

QTEST_GUILESS_MAIN(tst_Logging)
#include "tst_logging.moc"
