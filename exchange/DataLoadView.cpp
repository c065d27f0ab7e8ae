/*
 * Runs the import dialog: a chosen file is read on a thread into a spool, its pet and period are
 * shown, and its readings go to the current pet in batches. importFile() clears the last file's
 * state and starts m_reader, readFinished() takes the summary and refuses the file or offers the
 * upload, and sendNextBatch() and uploadGlucoseData_finished() then alternate until the spool is
 * sent or a reply stops them. m_reader, m_uploading and uploaded mark these stages and keep a
 * second read or upload from starting. The remaining code mostly words summaries and counts as
 * messages and fills the pet table.
 */
#include "DataLoadView.h"

#include "DataMakerThread.h"
#include "ExchangeButtons.h"
#include "ExportFormat.h"
#include "ImportReadThread.h"
#include "ImportSpool.h"
#include "app/AgentTrouble.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "dataimportcompleteview.h"
#include "shell/ExitConfirmDialog.h"
#include "ui_DataLoadView.h"
#include "uikit/KitInput.h"
#include "uikit/TextFit.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCellCommon4Column.h"
#include "uikit/UITableViewHeaderCommon4Column.h"
#include "uikit/UiHIconTextButton.h"
#include "users/UserManageTableCells.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <algorithm>
#include <memory>

namespace {

// An empty text stays empty, so the sentence is never shown without the text it belongs to.
QString withSentence(const QString &text, const QString &sentence)
{
    return text.isEmpty() || sentence.isEmpty() ? text : text + QLatin1Char(' ') + sentence;
}

// What each message of the dialog answers: how its last step went (a file
// read, the upload). It takes the place of the one before, which is no
// longer the news and would push it off the short dialog.
const char kOutcome[] = "import";

// How many reasons the notice of skipped lines names, and how many lines of
// each where it gives several: it keeps to a balloon's room.
constexpr int kNamedReasons = 4;
constexpr int kNamedLinesPerReason = 3;

// Far beyond any pet's history; a larger file is refused before it is read.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

// A file's sex as the export would write it in the interface's language now:
// the file holds it in the language it was exported in (or as the stored
// code); a text no export writes is shown as it stands.
QString shownSex(const QString &text)
{
    const QString code = ExportFormat::sexCode(text);
    // tr() is called on CSVMakerThread so that the key is looked up in the export's translation
    // context, not in this dialog's.
    return code.isEmpty() ? text : CSVMakerThread::tr(ExportFormat::sexKey(code));
}

// The found pet's columns, heading and row alike: name, species, date of
// birth and sex. Each column beside the name has room for its heading and
// its longest text (petColumnWidths); a name or a file's text longer than its
// column shows its start and "…".
const QList<int> kPetColumnShares { 4, 2, 3, 3 };

} // namespace

DataLoadView::DataLoadView(QWidget *parent)
    : UIDialog(parent)
    , ui(new Ui::DataLoadView)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);

    m_uploadButton = ExchangeButtons::iconButton(QStringLiteral(":/images/data_management/icon_importData.png"), this);
    ui->importBtnLayout->addWidget(m_uploadButton);
    // The string form of connect() finds signal and slot by name at run time, so renaming either
    // breaks the button without a compile error.
    connect(m_uploadButton, SIGNAL(onClickedButton()), this, SLOT(on_click_uploadGlucoseData()));

    m_filePathButton = ExchangeButtons::folderButton(tr("DATA_IMPORT_FILE_PATH"), this);
    ui->filePathBtnLayout->addWidget(m_filePathButton);
    connect(m_filePathButton, SIGNAL(onClickedButton()), this, SLOT(on_click_filepath()));

    m_table = new UITableView();
    // The table gets its rows, cells and header from this dialog, through the delegate methods at
    // the end.
    m_table->setDelegate(this);
    m_table->setMinimumHeight(300);
    ui->verticalLayout->addWidget(m_table);

    const QString style = Settings::instance()->styleSheet();
    setStyleSheet(style);
    ui->lineEdit->setStyleSheet(style);
    // Nothing has been read yet; from the first file on, refreshUploadButton() decides.
    m_uploadButton->setEnabled(false);
    // A refusal that sends the user to Browse for another file must not lie
    // over it and take its clicks while it shows.
    UIBalloonAlertView::keepClear(ui->pathEditWidget);
}

// m_spool is a member and is freed only after this body, so deleting the reader here keeps the
// order. With no read running m_reader is null and the delete does nothing.
DataLoadView::~DataLoadView()
{
    // The reading thread writes into the spool: it stops before the spool goes.
    delete m_reader;
    delete ui;
}

void DataLoadView::showBalloon(const QString &text, int kind)
{
    // The local lives to the end of the function, so it is still there while showMessage() runs.
    const UIBalloonAlertView::Answer said { QLatin1String(kOutcome) };
    UIBalloonAlertView::showMessage(text, kind, 2000, false, 14);
}

void DataLoadView::showReason(const QString &text, int kind)
{
    const UIBalloonAlertView::Answer said { QLatin1String(kOutcome) };
    // Why, and what to do: read as long as any refusal that says what helps.
    UIBalloonAlertView::showMessage(text, kind, AgentTrouble::kBalloonMs, false, 14);
}

void DataLoadView::on_pushButton_3_clicked()
{
    close();
}

void DataLoadView::on_click_filepath()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("DATA_IMPORT_FILE_PATH"), QStringLiteral("/home"), QStringLiteral("Excel (*.csv *.xls *.xml)"));
    ui->lineEdit->setText(path);
    ui->lineEdit->setToolTip(KitInput::plainToolTip(path));
    importFile(path);
}

// Begins a read from a clean state. Each file that passes the first check ends in fileRead(),
// whether it is read, refused or cancelled.
void DataLoadView::importFile(const QString &path)
{
    // A cancelled file dialog gives an empty path. The other three keep the spool from being
    // replaced while a thread writes to it, an upload reads from it or the result view lists it.
    if (path.isEmpty() || m_reader || m_uploading || uploaded)
        return;
    ui->lineEdit->setText(path);
    ui->lineEdit->setToolTip(KitInput::plainToolTip(path));
    // The old file is cleared before the new one is judged, so that a refused file does not leave
    // earlier readings ready for upload.
    foundPets = QJsonArray();
    m_filePet = QJsonObject();
    m_spool.reset();
    m_summary = ImportReaders::Summary();
    ui->startdate->clear();
    ui->enddate->clear();
    m_table->reloadData();
    refreshUploadButton();
    // Lower case only for the comparison, so "A.CSV" is taken too; the file is opened by the path
    // as given.
    const QString lower = path.toLower();
    // A workbook a spreadsheet saved again in the same format is named .xml.
    if (lower.endsWith(QLatin1String(".xls")) || lower.endsWith(QLatin1String(".xml")))
        import_XLS_File(path);
    else if (lower.endsWith(QLatin1String(".csv")))
        import_CSV_File(path);
    else
        refuse(refusalReason(otherFileSummary(path)));
}

ImportReaders::Summary DataLoadView::otherFileSummary(const QString &path)
{
    // A workbook saved as .xlsx or .ods gets told what to do instead.
    QFile file(path);
    // A file that cannot be opened, or is no zip, leaves the summary's initial status, and
    // refusalReason() answers by that.
    ImportReaders::Summary summary;
    if (file.open(QIODevice::ReadOnly) && ImportReaders::startsAsZip(file))
        summary.status = ImportReaders::Status::ZippedWorkbook;
    return summary;
}

void DataLoadView::import_CSV_File(const QString &path)
{
    startReading(path, ImportReadThread::Csv);
}

void DataLoadView::import_XLS_File(const QString &path)
{
    startReading(path, ImportReadThread::Workbook);
}

// Refuses what can be told without reading, then makes the spool, the thread and the overlay, in
// that order. The result arrives later in readFinished().
void DataLoadView::startReading(const QString &path, int format)
{
    const QFileInfo info(path);
    // isFile() also turns away a folder whose name ends in ".csv".
    if (!info.isFile() || !info.isReadable()) {
        refuse(tr("DATA_IMPORT_REASON_UNREADABLE"));
        return;
    }
    // The limit is 256 * 1024 * 1024 = 268435456 bytes; a file of just that size is still read.
    if (info.size() > kMaxFileBytes) {
        qWarning() << path << "is too large to import:" << info.size();
        refuse(tr("DATA_IMPORT_REASON_TOO_LARGE"));
        return;
    }
    // The spool is open before the thread exists, as the thread is given a plain pointer to it. It
    // must not be reset while m_reader is set.
    m_spool = std::make_unique<ImportSpool>();
    if (!m_spool->open()) {
        m_spool.reset();
        refuse(tr("DATA_IMPORT_REASON_UNREADABLE"));
        return;
    }
    m_reader = new ImportReadThread(path, ImportReadThread::Format(format), m_spool.get(), this);
    auto *overlay = new UIAlertView(UIAlertView::ProgressRing, QColor(0, 0, 4));
    // Over this dialog, whichever window the overlay would otherwise choose.
    overlay->setParent(this);
    overlay->setGeometry(rect());
    m_readOverlay = overlay;
    connect(m_reader, &ImportReadThread::progress, overlay, &UIAlertView::setProgress);
    // Connected before start(), so that even a very short read is noticed. This dialog is the
    // receiver, so readFinished() runs in its thread, not in the reader's.
    connect(m_reader, &QThread::finished, this, &DataLoadView::readFinished);
    overlay->showAlert();
    // importFile() checks m_reader as well, for paths that do not come through the button.
    m_filePathButton->setEnabled(false);
    m_reader->start();
}

// An empty reason shows the general sentence alone. fileRead() is emitted here too, so a listener
// learns that the read is over although it gave nothing.
void DataLoadView::refuse(const QString &reason)
{
    if (reason.isEmpty())
        showBalloon(tr("DATA_IMPORT_FORMAT_POPUP"));
    else
        showReason(tr("DATA_IMPORT_FORMAT_POPUP") + QLatin1Char(' ') + reason);
    emit fileRead();
}

void DataLoadView::readFinished()
{
    if (m_readOverlay)
        m_readOverlay->onClose();
    // The summary is taken before the reader is let go. deleteLater() rather than delete, as this
    // slot answers the thread's own signal.
    m_summary = m_reader->summary();
    m_reader->deleteLater();
    // Has to be null before refreshUploadButton() below, which keeps the button off while a reader
    // is set.
    m_reader = nullptr;
    m_filePathButton->setEnabled(true);
    if (m_summary.status != ImportReaders::Status::Read) {
        // The spool may hold readings from before the failure; without it readingCount() is 0 and
        // none of them can be uploaded.
        m_spool.reset();
        if (m_summary.status == ImportReaders::Status::Cancelled)
            emit fileRead();
        else
            refuse(refusalReason(m_summary));
        return;
    }
    m_filePet = m_summary.pet;
    foundPets.append(m_filePet);
    qDebug() << "read" << m_summary.count << "readings, skipped" << m_summary.skipped << "lines," << m_summary.undated
             << "of them for a time of another form";
    const ImportReaders::Period p = ImportReaders::period(m_summary, QDateTime::currentMSecsSinceEpoch());
    Settings *settings = Settings::instance();
    ui->startdate->setText(settings->msecsToDisplayText(QString::number(p.first), false));
    ui->enddate->setText(settings->msecsToDisplayText(QString::number(p.last), false));
    m_table->reloadData();
    refreshUploadButton();
    // With 5 lines skipped, 3 of them undated and 2 untold repeated hours, 3 + 2 = 5 and the time
    // form is said once for the file. A sixth line skipped for another reason brings the list of
    // lines instead.
    if (m_summary.count == 0) {
        m_spool.reset();
        // A file whose every reading line was skipped holds readings: say why,
        // or where. Times a spreadsheet rewrote in another form, where they
        // are all that was skipped, are said once for the file, with how to
        // save them so that they can be read.
        if (m_summary.undated > 0 && m_summary.undated + m_summary.untoldRepeated == m_summary.skipped)
            refuse(withSentence(tr("DATA_IMPORT_REASON_TIME_FORM"), untoldRepeatedText(m_summary)));
        else
            refuse(m_summary.skipped > 0 ? skippedNotice(m_summary) : tr("DATA_IMPORT_REASON_NO_READINGS"));
        return;
    }
    // Skipped lines beside readings are only a notice: the file counts as read and the upload
    // stays on offer.
    if (m_summary.skipped > 0)
        showReason(skippedNotice(m_summary), 1);
    emit fileRead();
}

// The current pet's row of the pets list.
static QJsonObject currentPet()
{
    // Rows are keyed by "pet" and the index, as "pet3" for index 3. A missing row gives an empty
    // object, whose names and species read as empty strings.
    const VetData *vet = VetData::instance();
    return vet->petsList().value(QStringLiteral("pet") + QString::number(vet->currentPetIndex())).toObject();
}

// Whatever stands in the file, shown short.
static QString shownShort(const QString &text)
{
    // A text of 40 characters stays whole; one of 41 or more becomes its first 40 and the
    // ellipsis.
    return text.size() > 40 ? text.left(40) + QChar(0x2026) : text;
}

// Read and Cancelled leave the switch and give an empty string, for which refuse() shows its
// general sentence only.
QString DataLoadView::refusalReason(const ImportReaders::Summary &summary)
{
    using ImportReaders::Status;
    switch (summary.status) {
    case Status::Read:
    case Status::Cancelled:
        break;
    case Status::NotExport:
        return tr("DATA_IMPORT_REASON_NOT_EXPORT");
    case Status::Damaged:
        return tr("DATA_IMPORT_REASON_DAMAGED").arg(summary.line);
    case Status::Unreadable:
        return tr("DATA_IMPORT_REASON_UNREADABLE");
    case Status::WrongHeadings: {
        // The heading comes from the file, so it goes into one arg() call with the other values:
        // in chained calls, a "%3" within it would be taken for a place to fill.
        const QString found = shownShort(summary.heading);
        return found.isEmpty()
            ? tr("DATA_IMPORT_REASON_HEADING_MISSING").arg(summary.line).arg(summary.expectedHeading)
            : tr("DATA_IMPORT_REASON_HEADING").arg(QString::number(summary.line), found, summary.expectedHeading);
    }
    case Status::Semicolons:
        return tr("DATA_IMPORT_REASON_SEMICOLONS");
    case Status::Tabs:
        return tr("DATA_IMPORT_REASON_TABS");
    case Status::NotUtf8:
        return tr("DATA_IMPORT_REASON_NOT_UTF8").arg(summary.line);
    case Status::ZippedWorkbook:
        return tr("DATA_IMPORT_REASON_ZIPPED_WORKBOOK");
    case Status::SeveralPets:
        // The cases run from the most particular to the plainest: two layouts in one file, a
        // second pet without a name, a line that names another pet, then several pets. The second
        // name is used only after the size check.
        if (summary.layout != summary.otherLayout)
            return (summary.otherLayout == ImportReaders::Layout::Export ? tr("DATA_IMPORT_REASON_EXPORT_IN_DIARY")
                                                                         : tr("DATA_IMPORT_REASON_DIARY_IN_EXPORT"))
                .arg(shownShort(summary.pets.value(0)), QString::number(summary.line));
        if (summary.pets.size() < 2)
            return (summary.layout == ImportReaders::Layout::Diary ? tr("DATA_IMPORT_REASON_DIARY_PET_LINE_MISSING")
                                                                   : tr("DATA_IMPORT_REASON_PET_NOT_NAMED"))
                .arg(shownShort(summary.pets.value(0)), QString::number(summary.line));
        if (!summary.text.isEmpty())
            return tr("DATA_IMPORT_REASON_DIARY_OTHER_PET_LINE")
                .arg(shownShort(summary.pets.value(0)), QString::number(summary.line),
                    shownShort(summary.pets.value(1)), shownShort(summary.text));
        return (summary.layout == ImportReaders::Layout::Diary ? tr("DATA_IMPORT_REASON_DIARY_SEVERAL_PETS")
                                                               : tr("DATA_IMPORT_REASON_SEVERAL_PETS"))
            .arg(shownShort(summary.pets.value(0)), QString::number(summary.line), shownShort(summary.pets.value(1)));
    case Status::UnreadLine:
        return unreadLineReason(summary);
    }
    return QString();
}

QString DataLoadView::unreadLineReason(const ImportReaders::Summary &summary)
{
    using ImportReaders::UnreadField;
    const QString pet = shownShort(summary.pets.value(0)), line = QString::number(summary.line);
    const QString text = shownShort(summary.text), field = shownShort(summary.unreadText);
    // A reading's line says which of its fields cannot be read; any other line is shown as it stands.
    switch (summary.unreadField) {
    // An empty field has a message of its own, as there is nothing of it to quote.
    case UnreadField::Date:
        return field.isEmpty() ? tr("DATA_IMPORT_REASON_DIARY_DATE_EMPTY").arg(pet, line, text)
                               : tr("DATA_IMPORT_REASON_DIARY_DATE").arg(pet, line, field, text);
    case UnreadField::Time:
        return field.isEmpty() ? tr("DATA_IMPORT_REASON_DIARY_TIME_EMPTY").arg(pet, line, text)
                               : tr("DATA_IMPORT_REASON_DIARY_TIME").arg(pet, line, field, text);
    case UnreadField::None:
        break;
    }
    return tr("DATA_IMPORT_REASON_DIARY_LINE_NOT_READING").arg(pet, line, text);
}

QString DataLoadView::refusedText(const ImportUpload::Counts &counts)
{
    if (counts.refused <= 0 || counts.refusals.isEmpty())
        return QString();
    // The named lines by reason, each reason where its first line stands.
    QStringList reasons;
    QHash<QString, QStringList> linesOf;
    for (const ImportUpload::Refusal &r : counts.refusals) {
        // Asked before linesOf[] below creates the entry. The separate list keeps the order, which
        // a QHash does not.
        if (!linesOf.contains(r.reason))
            reasons << r.reason;
        linesOf[r.reason] << QString::number(r.line);
    }
    QStringList items;
    for (const QString &code : qAsConst(reasons)) {
        QString reason;
        if (code == QLatin1String("form"))
            reason = tr("DATA_IMPORT_REFUSED_FORM");
        else if (code == QLatin1String("pet"))
            reason = tr("DATA_IMPORT_REFUSED_PET");
        else if (code == QLatin1String("unit"))
            reason = tr("DATA_IMPORT_REFUSED_UNIT");
        else if (code == QLatin1String("value"))
            reason = tr("DATA_IMPORT_REFUSED_VALUE");
        else if (code == QLatin1String("time"))
            reason = tr("DATA_IMPORT_REFUSED_TIME");
        else
            reason = tr("DATA_IMPORT_REFUSED_OTHER");
        const QStringList &lines = linesOf.value(code);
        // Lines and reason go in together, and the wording depends on whether one line or several
        // share the reason.
        items << (lines.size() == 1 ? tr("DATA_IMPORT_REFUSED_LINE") : tr("DATA_IMPORT_REFUSED_LINES"))
                     .arg(lines.join(QLatin1String(", ")), reason);
    }
    // refusals is not empty here, so there is at least one item.
    if (counts.refused == 1)
        return tr("DATA_IMPORT_REFUSED_ONE_POPUP").arg(items.first());
    // refused counts all refused lines, refusals only the named ones: 10 refused with 4 named
    // leaves 6 for "more".
    const int more = counts.refused - counts.refusals.size();
    if (more > 0)
        return tr("DATA_IMPORT_REFUSED_MORE_POPUP").arg(counts.refused).arg(items.join(QLatin1String(", "))).arg(more);
    // The last item is taken off to be joined by the translated list form: A, B and C go in as "A,
    // B" and C. A single item leaves the list empty and stands as it is.
    const QString last = items.takeLast();
    return tr("DATA_IMPORT_REFUSED_POPUP")
        .arg(counts.refused)
        .arg(items.isEmpty() ? last : tr("DATA_IMPORT_LINE_LIST").arg(items.join(QLatin1String(", ")), last));
}

// Gives the phrase that skippedNotice() puts with the line numbers. RepeatedHour gives an empty
// string, as the notice branches off to another text before asking for it.
QString DataLoadView::skippedReason(ImportReaders::SkipReason reason)
{
    using ImportReaders::SkipReason;
    switch (reason) {
    case SkipReason::Cut:
        return tr("DATA_IMPORT_SKIPPED_CUT");
    case SkipReason::MoreFields:
        return tr("DATA_IMPORT_SKIPPED_MORE_FIELDS");
    case SkipReason::PairedQuotes:
        return tr("DATA_IMPORT_SKIPPED_PAIRED_QUOTES");
    case SkipReason::UnreadDate:
        return tr("DATA_IMPORT_SKIPPED_UNREAD_DATE");
    case SkipReason::UnreadTime:
        return tr("DATA_IMPORT_SKIPPED_UNREAD_TIME");
    case SkipReason::TimeForm:
        return tr("DATA_IMPORT_SKIPPED_TIME_FORM");
    case SkipReason::UnreadOffset:
        return tr("DATA_IMPORT_SKIPPED_UNREAD_OFFSET");
    case SkipReason::RepeatedHour:
        break; // said by untoldRepeatedText, with what to keep
    case SkipReason::NotReading:
        return tr("DATA_IMPORT_SKIPPED_NOT_READING");
    case SkipReason::TooLong:
        return tr("DATA_IMPORT_SKIPPED_TOO_LONG");
    case SkipReason::OutOfOrder:
        return tr("DATA_IMPORT_SKIPPED_OUT_OF_ORDER");
    }
    return QString();
}

// Builds one text: the number of skipped lines, then a sentence for each named reason, then one
// for the remaining reasons together.
QString DataLoadView::skippedNotice(const ImportReaders::Summary &summary)
{
    using ImportReaders::SkipReason;
    if (summary.skipped <= 0)
        return QString();
    QString text = summary.skipped == 1 ? tr("DATA_IMPORT_SKIPPED_ONE_POPUP")
                                        : tr("DATA_IMPORT_SKIPPED_POPUP").arg(summary.skipped);
    // The reasons in the order their first lines stand in the file, each with
    // its lines: a few of each where there are several, so that the notice
    // keeps its room.
    QVector<int> reasons;
    // The reasons are kept as indexes into skippedFor, which leaves -1 free to stand for the
    // gathered rest.
    for (int r = 0; r < ImportReaders::kSkipReasons; ++r) {
        if (summary.skippedFor[size_t(r)].count > 0)
            reasons << r;
    }
    // value(0) reads as 0 where a reason has a count but no line, which puts that reason first.
    std::sort(reasons.begin(), reasons.end(), [&summary](int a, int b) {
        return summary.skippedFor[size_t(a)].lines.value(0) < summary.skippedFor[size_t(b)].lines.value(0);
    });
    const int named = reasons.size() > 1 ? kNamedLinesPerReason : ImportReaders::kNamedSkippedLines;
    // Past a few reasons, the lines of the rest are named together.
    ImportReaders::SkippedLines others;
    // mid() is empty for four reasons or fewer. With six, the last two are gathered here, counts
    // and lines alike.
    for (int r : reasons.mid(kNamedReasons)) {
        others.count += summary.skippedFor[size_t(r)].count;
        others.lines += summary.skippedFor[size_t(r)].lines;
    }
    // The lines come reason by reason, so they are sorted back into file order before the first
    // few are named.
    std::sort(others.lines.begin(), others.lines.end());
    // Cut down only after the rest has been gathered above; -1 then goes to the end, behind the
    // named reasons.
    reasons.resize(std::min(int(reasons.size()), kNamedReasons));
    if (others.count > 0)
        reasons << -1;
    for (int r : qAsConst(reasons)) {
        // The sign is tested first, as -1 is no SkipReason. Repeated hours among the gathered rest
        // do not come here; their lines are named with the others.
        if (r >= 0 && SkipReason(r) == SkipReason::RepeatedHour) {
            text = withSentence(text, untoldRepeatedText(summary));
            continue;
        }
        const ImportReaders::SkippedLines &skipped = r >= 0 ? summary.skippedFor[size_t(r)] : others;
        QStringList numbers;
        for (int line : skipped.lines.mid(0, named))
            numbers << QString::number(line);
        // A reason with 8 lines, of which 3 are named, leaves 5 for "more".
        const int more = skipped.count - numbers.size();
        const QString reason = r >= 0 ? skippedReason(SkipReason(r)) : tr("DATA_IMPORT_SKIPPED_OTHER_REASONS");
        QString lines;
        if (more > 0) {
            lines = tr("DATA_IMPORT_SKIPPED_LINES_MORE").arg(numbers.join(QLatin1String(", "))).arg(more).arg(reason);
        } else if (numbers.size() == 1) {
            lines = tr("DATA_IMPORT_SKIPPED_LINE").arg(numbers.first(), reason);
        } else {
            // At least two numbers stand here: a reason's count is above zero, so an empty list
            // would have left more above zero and taken the first branch.
            const QString last = numbers.takeLast();
            lines = tr("DATA_IMPORT_SKIPPED_LINES")
                        .arg(tr("DATA_IMPORT_LINE_LIST").arg(numbers.join(QLatin1String(", ")), last), reason);
        }
        text = withSentence(text, lines);
    }
    return text;
}

// Words the lines of a repeated hour by themselves. readFinished() adds this to the time form
// sentence, and skippedNotice() puts it in place of a reason.
QString DataLoadView::untoldRepeatedText(const ImportReaders::Summary &summary)
{
    if (summary.untoldRepeated <= 0)
        return QString();
    QStringList numbers;
    for (int line : summary.untoldRepeatedLines)
        numbers << QString::number(line);
    if (summary.untoldRepeated == 1)
        return tr("DATA_IMPORT_REPEATED_HOUR_ONE_POPUP").arg(numbers.value(0));
    // The named lines may be fewer than the count; the difference is given as a number.
    const int more = summary.untoldRepeated - numbers.size();
    if (more > 0)
        return tr("DATA_IMPORT_REPEATED_HOUR_MORE_POPUP").arg(numbers.join(QLatin1String(", "))).arg(more);
    // The count is two or more and all its lines are named, so taking one off leaves at least one
    // to join it to.
    const QString last = numbers.takeLast();
    return tr("DATA_IMPORT_REPEATED_HOUR_POPUP")
        .arg(tr("DATA_IMPORT_LINE_LIST").arg(numbers.join(QLatin1String(", ")), last));
}

int DataLoadView::readingCount() const
{
    // No spool means no file with readings, and the count of 0 is what stops the upload checks.
    return m_spool ? m_spool->count() : 0;
}

QJsonObject DataLoadView::readingAt(int i) const
{
    return m_spool ? m_spool->reading(i) : QJsonObject();
}

QStringList DataLoadView::splitQuotedLine(const QString &line)
{
    return ImportReaders::splitQuotedLine(line);
}

qint64 DataLoadView::parseImportDate(const QString &dateOrder, const QString &text)
{
    bool ok = false;
    return ImportReaders::parseImportDate(dateOrder, text, &ok);
}

int DataLoadView::monthFromName(const QString &name)
{
    return ImportReaders::monthFromName(name);
}

void DataLoadView::setUploadEnabled(bool enabled)
{
    m_uploadButton->setEnabled(enabled);
}

// Called when a file is cleared and when one has been read. The conditions are not watched in
// between, so the click handler tests them again.
void DataLoadView::refreshUploadButton()
{
    // Readings go to the current pet: without one there is nothing to store them under.
    setUploadEnabled(!m_reader && readingCount() > 0 && !VetData::instance()->currentPetIdx().isEmpty());
}

// Names must be equal to the letter, while species may differ in case: "Dog" matches "dog", but
// "Rex" does not match "rex". A file without a species entry is matched by name alone.
bool DataLoadView::filePetMatchesCurrent() const
{
    const QJsonObject current = currentPet();
    const QJsonObject &filePet = m_filePet;
    if (filePet.value(QLatin1String("user_name")).toString() != current.value(QLatin1String("pet_name")).toString())
        return false;
    const QString species = filePet.value(QLatin1String("species")).toString();
    return !filePet.contains(QLatin1String("species"))
        || species.compare(current.value(QLatin1String("pet_species")).toString(), Qt::CaseInsensitive) == 0;
}

void DataLoadView::on_click_uploadGlucoseData()
{
    // Tested first: the readings are still in the spool after an import, and the same button now
    // closes the dialog.
    if (uploaded) {
        close();
        return;
    }
    if (m_uploading || m_reader || readingCount() == 0)
        return;
    if (VetData::instance()->currentPetIdx().isEmpty()) {
        showBalloon(tr("DATA_IMPORT_NO_PET_POPUP"));
        return;
    }
    // With the same pet the upload starts at once; otherwise the user is asked first, as the
    // readings go to the current pet whatever the file says.
    if (filePetMatchesCurrent()) {
        uploadImportedData();
        return;
    }
    const QJsonObject current = currentPet();
    auto *dialog = new ExitConfirmDialog(0, tr("DATA_IMPORT_TITLE"), QString(), nullptr);
    // The text is set after the dialog is made, since shortening the names needs its font and text
    // width.
    dialog->setText(otherPetQuestion(m_filePet, current, QFontMetrics(dialog->textFont()), dialog->textWidth()));
    // With this dialog as context, the connection ends when the dialog goes. The state is tested
    // again because the answer comes later, after this method has returned.
    connect(dialog, &ExitConfirmDialog::onClickedOk, this, [this]() {
        if (!uploaded && !m_uploading)
            uploadImportedData();
    });
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->centerOn(this);
    dialog->show();
}

QString DataLoadView::otherPetQuestion(
    const QJsonObject &filePet, const QJsonObject &current, const QFontMetrics &metrics, int lineWidth)
{
    // A name takes at most half a line and a species a quarter, so that each
    // name with its species fits on one line, whatever the text around them.
    const auto name = [&](const QString &text) { return TextFit::elided(text, metrics, lineWidth / 2); };
    const auto species
        = [&](const QString &text) { return TextFit::elided(petSpeciesText(text), metrics, lineWidth / 4); };
    const QString fileName = name(filePet.value(QLatin1String("user_name")).toString());
    // Trimmed but not yet shortened or translated, so that a species of blanks counts as none.
    const QString fileSpecies = filePet.value(QLatin1String("species")).toString().trimmed();
    const QString currentName = name(current.value(QLatin1String("pet_name")).toString());
    const QString currentSpecies = species(current.value(QLatin1String("pet_species")).toString());
    // A diary names no species: its pet is named as the file has it.
    if (fileSpecies.isEmpty())
        return tr("DATA_IMPORT_OTHER_PET_NO_SPECIES_CONFIRM").arg(fileName, currentName, currentSpecies);
    return tr("DATA_IMPORT_OTHER_PET_CONFIRM").arg(fileName, species(fileSpecies), currentName, currentSpecies);
}

// Sets up a whole upload and sends its first batch; the replies carry it on from there.
void DataLoadView::uploadImportedData()
{
    const QString petIdx = VetData::instance()->currentPetIdx();
    if (petIdx.isEmpty())
        return;
    if (readingCount() == 0)
        return;
    m_nextToSend = 0;
    // Index and name are fixed once, so that all batches go to the same pet and a message can
    // still name it after it was removed.
    m_uploadPetIdx = petIdx;
    m_uploadPetName = currentPet().value(QLatin1String("pet_name")).toString();
    m_counts = ImportUpload::Counts();
    qDebug() << "uploading" << readingCount() << "readings";
    // Set before the first batch: uploadGlucoseData_finished() ignores calls without it, and
    // sendNextBatch() may call it directly.
    m_uploading = true;
    setUploadEnabled(false);
    sendNextBatch();
}

void DataLoadView::sendNextBatch()
{
    // nextBatch() also moves m_nextToSend on; nothing else here does, apart from the reset at the
    // start of an upload.
    const ImportUpload::Batch batch = ImportUpload::nextBatch(*m_spool, m_nextToSend, m_uploadPetIdx);
    if (batch.readings == 0) {
        // The spool could not be read back: what is left counts as not confirmed.
        qWarning() << "import spool unreadable at reading" << m_nextToSend;
        m_batchLines.clear();
        // A null reply takes the same way as an answer that never came, so the upload ends there
        // and the result is shown.
        uploadGlucoseData_finished(nullptr);
        return;
    }
    // Kept until the reply, which is counted against the lines of this very batch.
    m_batchLines = batch.lines;
    auto *client = new SLObject();
    connect(client, SIGNAL(executeCmd(QJsonObject *)), this, SLOT(uploadGlucoseData_finished(QJsonObject *)));
    client->sendJsonText(batch.request, QStringLiteral("uploadData"));
}

void DataLoadView::uploadGlucoseData_finished(QJsonObject *reply)
{
    // A reply is taken only while an upload runs, so one that comes after its end does not change
    // the counts.
    if (!m_uploading)
        return;
    ImportUpload::addReply(m_counts, reply, m_batchLines.size(), m_batchLines);
    if (PopupHandler::recordFateOf(reply) == PopupHandler::RecordFate::PetRemoved)
        m_counts.petRemoved = true;
    // The next batch goes out only after this one was answered, so one request is under way at a
    // time and a removed pet or a missing answer stops the rest.
    if (!m_counts.unanswered && !m_counts.petRemoved && m_nextToSend < readingCount()) {
        sendNextBatch();
        return;
    }
    m_uploading = false;
    qDebug() << "upload: added" << m_counts.added << "present" << m_counts.present << "refused" << m_counts.refused
             << "unanswered" << m_counts.unanswered << "pet removed" << m_counts.petRemoved;
    // One message at most, the most telling first: the pet is gone, no reply, then refused or
    // stopped readings. A clean upload shows none.
    if (m_counts.petRemoved) {
        showReason(dataimportcompleteview::petRemovedText(m_uploadPetName), 1);
        // The top bar and the pages still name the pet.
        VetData::instance()->reloadLists();
    } else if (!reply) {
        const UIBalloonAlertView::Answer said { QLatin1String(kOutcome) };
        PopupHandler::instance()->checkReply(nullptr, QString());
    } else if (!m_counts.clean()) {
        // stopText() may be empty; the general sentence then takes its place, and the refused
        // lines follow if they are known.
        const QString refused = refusedText(m_counts);
        const QString stopped = dataimportcompleteview::stopText(m_counts);
        showReason((stopped.isEmpty() ? tr("DATA_IMPORT_UPLOAD_INCOMPLETE_POPUP") : stopped)
                + (refused.isEmpty() ? QString() : QLatin1Char(' ') + refused),
            1);
    }
    // The result is shown however the upload ended. The button is turned on again because, with
    // uploaded set, it closes the dialog.
    showImportResult();
    setUploadEnabled(true);
}

void DataLoadView::showImportResult()
{
    // Stays off: one dialog imports one file, and importFile() returns early once uploaded is set.
    m_filePathButton->setEnabled(false);
    ui->label_import_path->setEnabled(false);
    uploaded = true;
    m_resultView = new dataimportcompleteview();
    // The view's callback keeps this plain pointer, so the spool has to stay as long as the view
    // asks for readings. With uploaded set, importFile() no longer resets it.
    ImportSpool *spool = m_spool.get();
    // A stopped import lists only the readings the agent answered for, not
    // the rest of the file as if it had been stored; with its pet removed,
    // none of them is stored.
    m_resultView->setReadings(
        m_counts.petRemoved ? 0 : m_counts.answered, [spool](int i) { return spool->reading(i); });
    if (m_counts.petRemoved)
        m_resultView->showResultText(dataimportcompleteview::petRemovedText(m_uploadPetName));
    else
        m_resultView->setUploadCounts(m_counts, skippedNotice(m_summary), refusedText(m_counts));
    auto *layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_resultView);
    ui->userTableWidget->hide();
    ui->periodWidget->hide();
    ui->glucoseTableWidget->show();
    // setLayout() makes the widget the owner of the layout and the result view. It takes a layout
    // only where there is none yet, which holds as this runs once for a dialog.
    ui->glucoseTableWidget->setLayout(layout);
}

int DataLoadView::numberOfRows()
{
    qDebug() << foundPets.size();
    // 0 or 1: importFile() empties the list and readFinished() adds the file's one pet.
    return foundPets.size();
}

QWidget *DataLoadView::cellForRowAtIndex(int row)
{
    qDebug() << row;
    if (foundPets.isEmpty() || foundPets.size() < row)
        return nullptr;
    const QJsonObject pet = foundPets.at(0).toObject();
    auto *cell = new UITableViewCellCommon4Column();
    cell->setColumnShares(kPetColumnShares);
    // Empty until fitPetColumns() has measured; that method then sets the widths on the cells
    // already visible.
    cell->setColumnMinimumWidths(m_petColumnWidths);
    cell->setText(0, pet.value(QLatin1String("user_name")).toString());
    cell->setText(1, petSpeciesText(pet.value(QLatin1String("species")).toString()));
    cell->setText(2, pet.value(QLatin1String("birthday")).toString());
    cell->setText(3, shownSex(pet.value(QLatin1String("sex")).toString()));
    return cell;
}

bool DataLoadView::canEditRowAtIndex(int)
{
    return false;
}

void DataLoadView::commitEditRowAtIndex(TableViewEditingStyle style, int row)
{
    qDebug() << style << row;
}

// Finds how wide each column must be for its heading and its longest expected text, in the
// language now shown.
QList<int> DataLoadView::petColumnWidths(const QFontMetrics &metrics, int labelMargin)
{
    const auto widest = [&metrics](const QStringList &texts) {
        int width = 0;
        for (const QString &text : texts)
            width = qMax(width, metrics.horizontalAdvance(text));
        return width;
    };
    QStringList sexes;
    // The same translation as in shownSex(), so what is measured is what the cells show.
    for (const char *code : { "M", "MN", "F", "FS" })
        sexes << CSVMakerThread::tr(ExportFormat::sexKey(QLatin1String(code)));
    // Clear of the grid lines on both sides.
    const int room = 2 * labelMargin + metrics.horizontalAdvance(QLatin1Char('x'));
    // The 0 leaves the name without a minimum. With a margin of 4 and an "x" 7 wide, room is 15,
    // so a longest text of 60 asks for 75.
    return { 0,
        room
            + widest({ tr("DATA_IMPORT_SPECIES"), petSpeciesText(QStringLiteral("Dog")),
                petSpeciesText(QStringLiteral("Cat")) }),
        room + widest({ tr("DATA_IMPORT_BIRTH"), QStringLiteral("0000-00-00") }),
        room + widest(QStringList { tr("DATA_IMPORT_SEX") } + sexes) };
}

void DataLoadView::showEvent(QShowEvent *event)
{
    UIDialog::showEvent(event);
    fitPetColumns();
}

void DataLoadView::fitPetColumns()
{
    // Once: the language and the font stay while the dialog lives.
    if (!m_header || !m_petColumnWidths.isEmpty())
        return;
    // The heading's font and margin stand for those of the whole table, cells included. Without a
    // header nothing is stored above, so a later showing tries again.
    const QLabel *heading = m_header->columnLabel(0);
    m_petColumnWidths = petColumnWidths(heading->fontMetrics(), heading->margin());
    m_header->setColumnMinimumWidths(m_petColumnWidths);
    // Cells made before the measuring have no minimum yet; later ones get it in
    // cellForRowAtIndex().
    for (UITableViewCellAbstract *cell : m_table->visibleCells()) {
        if (auto *row = qobject_cast<UITableViewCommonColumns *>(cell))
            row->setColumnMinimumWidths(m_petColumnWidths);
    }
}

int DataLoadView::heightForRowAtIndex(int)
{
    return 0;
}

int DataLoadView::heightForHeader()
{
    return 0;
}

QWidget *DataLoadView::viewForHeader()
{
    auto *header = new UITableViewHeaderCommon4Column();
    // Shares and column order must match those in cellForRowAtIndex(), or headings and values no
    // longer stand under each other.
    header->setColumnShares(kPetColumnShares);
    header->setText(0, tr("DATA_IMPORT_NAME"));
    header->setText(1, tr("DATA_IMPORT_SPECIES"));
    header->setText(2, tr("DATA_IMPORT_BIRTH"));
    header->setText(3, tr("DATA_IMPORT_SEX"));
    // Kept for fitPetColumns(), which can measure only once the table has asked for its header.
    m_header = header;
    return header;
}

// The row is for show only: selecting it writes to the log and changes nothing.
void DataLoadView::didSelectRowAtIndex(int row)
{
    qDebug() << row;
}

void DataLoadView::didDeselectRowAtIndex(int row)
{
    qDebug() << row;
}
