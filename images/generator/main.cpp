// Renders every registered image into the output folder and writes the
// resource list that embeds them under ":/images/".

#include "ImageRecipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <QSet>
#include <QTextStream>

#include <cstdio>

// Returns true without writing when the file already holds the same bytes, so its time stamp stays
// and a build step that depends on it need not run again. A short write counts as failure.
static bool writeIfChanged(const QString &path, const QByteArray &data)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return true;
    existing.close();
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return out.write(data) == data.size();
}

int main(int argc, char **argv)
{
    // Must be set before the application object, which picks its platform plugin when constructed.
    // With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kanoro_imagegen OUTPUT_DIR\n");
        return 2;
    }
    const QDir outDir(QString::fromLocal8Bit(argv[1]));
    QSet<QString> seen;
    QString qrc;
    QTextStream qrcOut(&qrc);
    qrcOut << "<RCC>\n<qresource prefix=\"/images\">\n";
    for (const ImageRecipe &recipe : imageRecipes()) {
        // A second recipe of the same name would overwrite the first picture and repeat its alias,
        // so the run stops with code 1.
        if (seen.contains(recipe.name)) {
            std::fprintf(stderr, "image %s is drawn twice\n", qPrintable(recipe.name));
            return 1;
        }
        seen.insert(recipe.name);
        QImage image(recipe.width, recipe.height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the image is encoded.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            recipe.paint(painter, QRectF(0, 0, recipe.width, recipe.height));
        }
        // Names may contain folders, such as "download/deviceIcon.png", so the folder is created
        // first.
        const QString path = outDir.filePath(QStringLiteral("images/") + recipe.name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        if (!writeIfChanged(path, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        // The alias hides the output path: with the prefix, the program finds the picture as
        // ":/images/" plus its name.
        qrcOut << "  <file alias=\"" << recipe.name << "\">" << path << "</file>\n";
    }
    qrcOut << "</qresource>\n</RCC>\n";
    // Pushes buffered text into qrc before it is read below.
    qrcOut.flush();
    QFile qrcFile(outDir.filePath(QStringLiteral("images.qrc")));
    if (!qrcFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || qrcFile.write(qrc.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write the image resource list\n");
        return 1;
    }
    return 0;
}
