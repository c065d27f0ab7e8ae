// The key file as the agent and the program both read it: only whole lines of
// the forms agents write, and only a regular file, never waiting on it.

#include "LockHolder.h"
#include "platform/keyfile/KeyFileBytes.h"
#include "platform/keyfile/KeyFileLines.h"

#include <QtTest>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Tests how key file text is parsed, how a single key is checked, how the file is read and how its
// lock is waited for. The parsing tests are tables of bytes: line() builds the input, and
// written() turns the parsed lines back into text, so one comparison covers key, port, uid and
// order. The file tests put real things on disk and call KeyFileBytes, with a LockHolder keeping
// the lock that the call has to meet.
const QByteArray kA(64, 'a'), kB(64, 'b'), kC(64, 'c');

// Port and uid are text, not numbers, so that the junk rows can spell values such as "port" or
// "-1".
QByteArray line(const QByteArray &key, const char *port, const char *uid)
{
    return key + ' ' + port + ' ' + uid + '\n';
}

// The lines taken, as the agent writes them.
QByteArray written(const KeyFileLines::Content &content)
{
    QByteArray text;
    for (const KeyFileLines::Line &taken : content.lines)
        text += KeyFileLines::lineOf(taken.key, taken.port, taken.uid);
    return text;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_KeyFile : public QObject {
    Q_OBJECT

private slots:
    void linesTaken_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QByteArrayList>("keysAlone");
        const QByteArray ours = line(kA, "5000", "1000");
        QTest::newRow("one line") << ours << ours << QByteArrayList();
        // 4294967294 is 2^32 - 2, so a uid must be held unsigned. kB stands on two ports, and both
        // lines stay.
        const QByteArray ports
            = ours + line(kB, "5001", "4242") + line(kC, "5002", "0") + line(kB, "5003", "4294967294");
        QTest::newRow("a line per port") << ports << ports << QByteArrayList();
        QTest::newRow("the earlier form") << kA + '\n' << QByteArray() << QByteArrayList { kA };
        QTest::newRow("two keys in the earlier form") << kA + '\n' + kC + '\n'
                                                      << QByteArray() << QByteArrayList { kA, kC };
        // Both lines name port 5000, with different keys and uids. The parser keeps both in file
        // order and leaves the choice to its caller; in the next row even equal lines are not
        // merged.
        const QByteArray added = ours + line(kB, "5000", "4242");
        QTest::newRow("a second line for the port, of another account") << added << added << QByteArrayList();
        QTest::newRow("the same line twice") << ours + ours << ours + ours << QByteArrayList();
        // Each line breaks a rule: empty, a word, no uid, a fourth field, a digit that is not hex,
        // 31 or 129 digits, a port or uid that is no number, a negative uid, a port out of range,
        // 192 digits run together. Junk goes before and after the good line, so a bad line must
        // not end the parsing.
        const QByteArray junk = QByteArray("\nhello\n") + kA + " 5000\n" + kA + " 5000 1000 7\n"
            + line(QByteArray(64, 'z'), "5000", "1000") + line(QByteArray(31, 'a'), "5000", "1000")
            + line(QByteArray(129, 'a'), "5000", "1000") + line(kA, "port", "1000") + line(kA, "5000", "uid")
            + line(kA, "5000", "-1") + line(kA, "99999999999", "1000") + kA + kB + kC + '\n';
        QTest::newRow("junk lines around one") << junk + ours + junk << ours << QByteArrayList();
        QTest::newRow("CRLF") << kA + " 5000 1000\r\n" + kC + "\r\n" << ours << QByteArrayList { kC };
        QTest::newRow("trailing spaces") << kA + " 5000 1000  \n" + kC + " \t\n" << ours << QByteArrayList { kC };
        QTest::newRow("blanks around and between") << "\t " + kA + "  5000\t1000\n" << ours << QByteArrayList();
        // Without its newline the line may be half written: 4242 could be the start of 42421. It
        // is left out, as is the key alone in the next row.
        QTest::newRow("a line not yet ended") << ours + kB + " 5001 4242" << ours << QByteArrayList();
        QTest::newRow("a key alone not yet ended") << kA << QByteArray() << QByteArrayList();
        // The ends of the permitted length, 32 and 128; the junk above has 31 and 129. Letters
        // come back in the case they were written in.
        const QByteArray bounds
            = line("0123456789abcdefABCDEF0123456789", "5000", "1000") + line(QByteArray(128, 'F'), "5001", "1000");
        QTest::newRow("keys of 32 and 128 digits, both cases") << bounds << bounds << QByteArrayList();
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArrayList();
    }
    void linesTaken()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, lines);
        QFETCH(QByteArrayList, keysAlone);
        const KeyFileLines::Content parsed = KeyFileLines::parse(content);
        QCOMPARE(written(parsed), lines);
        QCOMPARE(parsed.keysAlone, keysAlone);
    }

    void checkedKey_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("64 digits") << kA << kA;
        QTest::newRow("blanks around") << " " + kA + "\r\n" << kA;
        QTest::newRow("31 digits") << QByteArray(31, 'a') << QByteArray();
        QTest::newRow("129 digits") << QByteArray(129, 'a') << QByteArray();
        QTest::newRow("not hex") << QByteArray(63, 'a') + 'g' << QByteArray();
        QTest::newRow("a blank inside") << QByteArray(32, 'a') + ' ' + QByteArray(32, 'a') << QByteArray();
        // Blanks are trimmed at the ends only. Text after a line break gets the whole refused, not
        // cut at the break, so a checked key cannot carry a second line.
        QTest::newRow("a header line in it") << kA + "\r\nX-Other: 1" << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void checkedKey()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QCOMPARE(KeyFileLines::checkedKey(text), key);
    }

    // Another account may put a named pipe or a link at the key file, or hold
    // its lock: none is waited on or read through.
    void readsOnlyARegularFile_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("read");
        const QByteArray ours = line(kA, "5000", "1000");
        const int whole = int(KeyFileBytes::Outcome::Whole), unread = int(KeyFileBytes::Outcome::Unread);
        const QByteArray largest(int(KeyFileBytes::kLargest), 'x');
        QTest::newRow("a file") << "file" << ours << whole << ours;
        QTest::newRow("an empty file") << "file" << QByteArray() << whole << QByteArray();
        QTest::newRow("a file of the largest size") << "file" << largest << whole << largest;
        // With more than kLargest bytes the outcome is TooLarge, and the buffer still holds the
        // first kLargest of them.
        QTest::newRow("a larger file") << "file" << largest + ours << int(KeyFileBytes::Outcome::TooLarge) << largest;
        QTest::newRow("a file another holds locked") << "locked file" << ours << whole << ours;
        QTest::newRow("a named pipe") << "pipe" << QByteArray() << unread << QByteArray();
        QTest::newRow("a link to a file") << "link" << ours << unread << QByteArray();
        QTest::newRow("a folder") << "folder" << QByteArray() << unread << QByteArray();
        QTest::newRow("a device") << "device" << QByteArray() << unread << QByteArray();
        QTest::newRow("nothing there") << "missing" << QByteArray() << unread << QByteArray();
    }
    void readsOnlyARegularFile()
    {
        QFETCH(QString, thing);
        QFETCH(QByteArray, content);
        QFETCH(int, outcome);
        QFETCH(QByteArray, read);
        QTemporaryDir dir;
        // /dev/zero gives bytes without end, so a reader that waited for the end of the file would
        // never finish.
        const QString path
            = thing == "device" ? QStringLiteral("/dev/zero") : dir.filePath(QStringLiteral("agent.key"));
        const QByteArray native = QFile::encodeName(path);
        LockHolder other;
        if (thing == "file" || thing == "locked file") {
            QVERIFY(writeFile(path, content));
        } else if (thing == "pipe") {
            QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        } else if (thing == "link") {
            QVERIFY(writeFile(dir.filePath(QStringLiteral("elsewhere")), content));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), path));
        } else if (thing == "folder") {
            QVERIFY(QDir().mkdir(path));
        }
        if (thing == "locked file")
            QVERIFY(other.hold(path, LOCK_EX));

        // Filled beforehand, so the rows that expect nothing read also prove that read() empties
        // the buffer.
        QByteArray got("left over");
        // The read runs on its own thread, so one that blocks shows as a timeout. got is shared by
        // reference and must not be looked at before the join.
        std::packaged_task<KeyFileBytes::Outcome()> reading(
            [&path, &got] { return KeyFileBytes::read(path, 100, &got); });
        std::future<KeyFileBytes::Outcome> result = reading.get_future();
        std::thread reader(std::move(reading));
        const bool done = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        // Opening the write end wakes a reader blocked on the pipe, and closing it gives that
        // reader the end of the file. O_NONBLOCK keeps this open from waiting itself.
        if (!done && thing == "pipe") {
            // Let the blocked reader go before failing.
            ::close(::open(native.constData(), O_WRONLY | O_NONBLOCK));
        }
        if (!done && thing == "locked file")
            other.release();
        // Joined before the checks: a failing QVERIFY returns at once, and destroying a thread not
        // yet joined ends the program.
        reader.join();
        QVERIFY2(done, "the reader waited");
        QCOMPARE(int(result.get()), outcome);
        QCOMPARE(got, read);
    }

    // A lock is taken only when it is free, or comes free within the wait.
    void lockTakenOnlyWhenFree()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("agent.key"));
        QVERIFY(writeFile(path, line(kA, "5000", "1000")));
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const auto closeIt = qScopeGuard([fd] { ::close(fd); });
        LockHolder other;
        QVERIFY(other.hold(path, LOCK_EX));
        // A wait of 0 gives up at once; the 50 on the next line runs out while the lock is still
        // held.
        QVERIFY(!KeyFileBytes::lockWithin(fd, LOCK_SH, 0));
        QVERIFY(!KeyFileBytes::lockWithin(fd, LOCK_EX, 50));
        std::thread releaser([&other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            other.release();
        });
        // The lock comes free after about 50 ms, far within the 10000 allowed. The result is
        // checked only after the join, as a failing check here would leave the thread unjoined.
        const bool taken = KeyFileBytes::lockWithin(fd, LOCK_SH, 10000);
        releaser.join();
        QVERIFY(taken);
    }
};

QTEST_GUILESS_MAIN(tst_KeyFile)
#include "tst_keyfile.moc"
