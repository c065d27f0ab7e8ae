#include "DataLoadView.h"

#include "ExchangeButtons.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "dataimportcompleteview.h"
#include "shell/ExitConfirmDialog.h"
#include "ui_DataLoadView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCellCommon4Column.h"
#include "uikit/UITableViewHeaderCommon4Column.h"
#include "uikit/UiHIconTextButton.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Far beyond any pet's history; a larger file is not read into memory.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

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
    connect(m_uploadButton, SIGNAL(onClickedButton()), this, SLOT(on_click_uploadGlucoseData()));

    m_filePathButton = ExchangeButtons::folderButton(tr("DATA_IMPORT_FILE_PATH"), this);
    ui->filePathBtnLayout->addWidget(m_filePathButton);
    connect(m_filePathButton, SIGNAL(onClickedButton()), this, SLOT(on_click_filepath()));

    m_table = new UITableView();
    m_table->setDelegate(this);
    m_table->setMinimumHeight(300);
    ui->verticalLayout->addWidget(m_table);

    const QString style = Settings::instance()->styleSheet();
    setStyleSheet(style);
    ui->lineEdit->setStyleSheet(style);
    m_uploadButton->setEnabled(false);
}

DataLoadView::~DataLoadView()
{
    delete ui;
}

void DataLoadView::showBalloon(const QString &text, int kind)
{
    UIBalloonAlertView::showMessage(text, kind, 2000, false, 14);
}

void DataLoadView::on_pushButton_3_clicked()
{
    close();
}

void DataLoadView::on_click_filepath()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("DATA_IMPORT_FILE_PATH"), QStringLiteral("/home"), QStringLiteral("Excel (*.csv *.xls)"));
    ui->lineEdit->setText(path);
    ui->lineEdit->setToolTip(path);
    importFile(path);
}

void DataLoadView::importFile(const QString &path)
{
    if (path.isEmpty())
        return;
    ui->lineEdit->setText(path);
    ui->lineEdit->setToolTip(path);
    foundPets = QJsonArray();
    importedRecords = QJsonArray();
    m_skipped = 0;
    ui->startdate->clear();
    ui->enddate->clear();
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".xls")))
        import_XLS_File(path);
    else if (lower.endsWith(QLatin1String(".csv")))
        import_CSV_File(path);
    else
        showBalloon(tr("DATA_IMPORT_FORMAT_POPUP"));
    m_table->reloadData();
    refreshUploadButton();
}

namespace {

// The file's bytes; false when it cannot be read or is too large to be an export.
bool readBytes(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "cannot open" << path << file.errorString();
        return false;
    }
    if (file.size() > kMaxFileBytes) {
        qWarning() << path << "is too large to import:" << file.size();
        return false;
    }
    *bytes = file.readAll();
    return true;
}

} // namespace

void DataLoadView::import_CSV_File(const QString &path)
{
    QByteArray bytes;
    if (!readBytes(path, &bytes)) {
        showBalloon(tr("DATA_IMPORT_FORMAT_POPUP"));
        return;
    }
    ImportReaders::Result result = ImportReaders::readCsv(bytes);
    if (result.status == ImportReaders::Result::DiaryLayout) {
        // Lines of the diary layout end in LF or CR LF; its reader takes them whole.
        QString text = ImportReaders::decodeText(bytes);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        import_Diary_CSV_Lines(text.split(QLatin1Char('\n')));
        return;
    }
    take(result);
}

void DataLoadView::import_XLS_File(const QString &path)
{
    QByteArray bytes;
    if (!readBytes(path, &bytes)) {
        showBalloon(tr("DATA_IMPORT_FORMAT_POPUP"));
        return;
    }
    take(ImportReaders::readXls(bytes));
}

void DataLoadView::import_Diary_CSV_Lines(const QStringList &lines)
{
    take(ImportReaders::readDiary(lines));
}

void DataLoadView::take(const ImportReaders::Result &result)
{
    if (result.status != ImportReaders::Result::Read) {
        qWarning() << "not one of our export files, reader status" << result.status;
        showBalloon(tr("DATA_IMPORT_FORMAT_POPUP"));
        return;
    }
    foundPets.append(result.pet);
    importedRecords.append(result.pet);
    for (const QJsonValue &reading : result.readings)
        importedRecords.append(reading);
    m_skipped = result.skipped;
    qDebug() << "imported" << result.readings.size() << "readings, skipped" << result.skipped << "lines";
    const ImportReaders::Period p = ImportReaders::period(result.times, QDateTime::currentMSecsSinceEpoch());
    Settings *settings = Settings::instance();
    ui->startdate->setText(settings->msecsToDisplayText(QString::number(p.first), false));
    ui->enddate->setText(settings->msecsToDisplayText(QString::number(p.last), false));
    if (result.skipped > 0)
        showBalloon(tr("DATA_IMPORT_SKIPPED_POPUP").arg(result.skipped), 1);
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

void DataLoadView::refreshUploadButton()
{
    // Readings go to the current pet: without one there is nothing to store them under.
    setUploadEnabled(importedRecords.size() > 1 && !VetData::instance()->currentPetIdx().isEmpty());
}

bool DataLoadView::filePetMatchesCurrent() const
{
    VetData *vet = VetData::instance();
    const QJsonObject current
        = vet->petsList().value(QStringLiteral("pet") + QString::number(vet->currentPetIndex())).toObject();
    const QJsonObject filePet = importedRecords.at(0).toObject();
    if (filePet.value(QLatin1String("user_name")).toString() != current.value(QLatin1String("pet_name")).toString())
        return false;
    const QString species = filePet.value(QLatin1String("species")).toString();
    return !filePet.contains(QLatin1String("species"))
        || species.compare(current.value(QLatin1String("pet_species")).toString(), Qt::CaseInsensitive) == 0;
}

void DataLoadView::on_click_uploadGlucoseData()
{
    if (uploaded) {
        close();
        return;
    }
    if (m_uploading || importedRecords.size() < 2)
        return;
    if (VetData::instance()->currentPetIdx().isEmpty()) {
        showBalloon(tr("DATA_IMPORT_NO_PET_POPUP"));
        return;
    }
    if (filePetMatchesCurrent()) {
        uploadImportedData();
        return;
    }
    VetData *vet = VetData::instance();
    const QJsonObject current
        = vet->petsList().value(QStringLiteral("pet") + QString::number(vet->currentPetIndex())).toObject();
    const QJsonObject filePet = importedRecords.at(0).toObject();
    const QString question = tr("DATA_IMPORT_OTHER_PET_CONFIRM")
                                 .arg(filePet.value(QLatin1String("user_name")).toString(),
                                     filePet.value(QLatin1String("species")).toString(),
                                     current.value(QLatin1String("pet_name")).toString(),
                                     current.value(QLatin1String("pet_species")).toString());
    auto *dialog = new ExitConfirmDialog(0, tr("DATA_IMPORT_TITLE"), question, nullptr);
    connect(dialog, &ExitConfirmDialog::onClickedOk, this, [this]() {
        if (!uploaded && !m_uploading)
            uploadImportedData();
    });
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->centerOn(this);
    dialog->show();
}

void DataLoadView::uploadImportedData()
{
    const QString petIdx = VetData::instance()->currentPetIdx();
    if (petIdx.isEmpty())
        return;
    QJsonArray readings = importedRecords;
    readings.removeFirst();
    m_batches = ImportUpload::batches(readings, petIdx);
    m_counts = ImportUpload::Counts();
    qDebug() << "uploading" << importedRecords.size() - 1 << "readings in" << m_batches.size() << "requests";
    if (m_batches.isEmpty())
        return;
    m_uploading = true;
    setUploadEnabled(false);
    sendNextBatch();
}

void DataLoadView::sendNextBatch()
{
    const QJsonArray batch = m_batches.takeFirst();
    m_batchSize = batch.size();
    auto *client = new SLObject();
    connect(client, SIGNAL(executeCmd(QJsonObject *)), this, SLOT(uploadGlucoseData_finished(QJsonObject *)));
    client->sendJsonCmd(ImportUpload::request(batch));
}

void DataLoadView::uploadGlucoseData_finished(QJsonObject *reply)
{
    if (!m_uploading)
        return;
    ImportUpload::addReply(m_counts, reply, m_batchSize);
    if (!m_counts.unanswered && !m_batches.isEmpty()) {
        sendNextBatch();
        return;
    }
    m_batches.clear();
    m_uploading = false;
    qDebug() << "upload: added" << m_counts.added << "present" << m_counts.present << "refused" << m_counts.refused
             << "unanswered" << m_counts.unanswered;
    if (!reply)
        PopupHandler::instance()->checkReply(nullptr, QString());
    else if (!m_counts.clean())
        showBalloon(tr("DATA_IMPORT_UPLOAD_INCOMPLETE_POPUP"), 1);
    showImportResult();
    setUploadEnabled(true);
}

void DataLoadView::showImportResult()
{
    m_filePathButton->setEnabled(false);
    ui->label_import_path->setEnabled(false);
    uploaded = true;
    m_resultView = new dataimportcompleteview();
    m_resultView->setDataList(importedRecords);
    m_resultView->setUploadCounts(m_counts, m_skipped);
    auto *layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_resultView);
    ui->userTableWidget->hide();
    ui->periodWidget->hide();
    ui->glucoseTableWidget->show();
    ui->glucoseTableWidget->setLayout(layout);
}

int DataLoadView::numberOfRows()
{
    qDebug() << foundPets.size();
    return foundPets.size();
}

QWidget *DataLoadView::cellForRowAtIndex(int row)
{
    qDebug() << row;
    if (foundPets.isEmpty() || foundPets.size() < row)
        return nullptr;
    const QJsonObject pet = foundPets.at(0).toObject();
    auto *cell = new UITableViewCellCommon4Column();
    cell->setText(0, pet.value(QLatin1String("user_name")).toString());
    cell->setText(1, pet.value(QLatin1String("species")).toString());
    cell->setText(2, pet.value(QLatin1String("birthday")).toString());
    cell->setText(3, pet.value(QLatin1String("sex")).toString());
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
    header->setText(0, tr("DATA_IMPORT_NAME"));
    header->setText(1, tr("DATA_IMPORT_SPECIES"));
    header->setText(2, tr("DATA_IMPORT_BIRTH"));
    header->setText(3, tr("DATA_IMPORT_SEX"));
    return header;
}

void DataLoadView::didSelectRowAtIndex(int row)
{
    qDebug() << row;
}

void DataLoadView::didDeselectRowAtIndex(int row)
{
    qDebug() << row;
}
