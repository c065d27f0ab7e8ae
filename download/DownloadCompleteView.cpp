#include "DownloadCompleteView.h"

#include "DownloadRules.h"
#include "GlucosedownloadList.h"
#include "app/LoadNotice.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/VetData.h"
#include "shell/ExitConfirmDialog.h"
#include "ui_DownloadCompleteView.h"
#include "uikit/UIBalloonAlertView.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimerEvent>
#include <algorithm>

namespace {
// A list kept parallel to a list's readings, grown to its length.
template <typename List> List &padded(List &list, int size)
{
    while (list.size() < size)
        list.append(typename List::value_type());
    return list;
}

bool hasReadings(const QList<QJsonArray> &family)
{
    for (const QJsonArray &slot : family) {
        if (!slot.isEmpty())
            return true;
    }
    return false;
}
} // namespace

DownloadCompleteView::DownloadCompleteView(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DownloadCompleteView)
{
    ui->setupUi(this);
    ui->noticeLabel->hide();
    // Both end at the page's right edge, where the balloons' column may
    // begin: a message must not cut the count or the notice.
    UIBalloonAlertView::keepClear(ui->countLabel);
    UIBalloonAlertView::keepClear(ui->noticeLabel);
    ui->scrollAreaWidgetContents->installEventFilter(this);
    for (int j = 0; j < DownloadRules::SlotsPerSpecies; ++j) {
        dogDataList.append(QJsonArray());
        catDataList.append(QJsonArray());
    }
}

DownloadCompleteView::~DownloadCompleteView()
{
    qDeleteAll(listViews);
    delete ui;
}

bool DownloadCompleteView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->scrollAreaWidgetContents && event->type() == QEvent::LayoutRequest)
        fitWidthToLists();
    return QWidget::eventFilter(watched, event);
}

void DownloadCompleteView::fitWidthToLists()
{
    // The page is as wide as the lists need beside the scroll bar that more
    // than one list brings: a list wider than the room left for it ran
    // under the dialog's edge, behind a sideways scroll bar.
    QScrollArea *area = ui->scrollArea;
    area->setMinimumWidth(ui->scrollAreaWidgetContents->minimumSizeHint().width()
        + area->verticalScrollBar()->sizeHint().width() + 2 * area->frameWidth());
}

void DownloadCompleteView::SetDataList(QJsonArray list)
{
    for (int i = 1; i < list.size(); ++i)
        qDebug() << "i = " << i << " breed = " << list.at(i).toObject().value(QStringLiteral("breed")).toString();
    const DownloadRules::SortedReadings sorted = DownloadRules::sortReadings(list);
    dogDataList = sorted.dog;
    catDataList = sorted.cat;
    // Readings without a list cannot be stored here: they are counted apart,
    // so that the view still closes once every other reading is stored.
    dataCount = sorted.assigned;
    m_unassigned = sorted.unassigned;
    if (m_unassigned > 0)
        qWarning() << "readings without a pet slot list:" << m_unassigned;

    const QJsonObject pets = VetData::instance()->petsList();
    dogPets = QJsonArray();
    catPets = QJsonArray();
    for (int i = 0; i < pets.count(); ++i) {
        const QJsonObject pet = pets.value(QStringLiteral("pet%1").arg(i)).toObject();
        if (pet.value(QStringLiteral("pet_species")) == QJsonValue(QStringLiteral("Dog")))
            dogPets.append(pet);
        else
            catPets.append(pet);
    }
    updateView();
}

void DownloadCompleteView::setUnreadableCount(int count)
{
    m_unreadable = count;
    updateNotice();
}

QString DownloadCompleteView::countText() const
{
    return ui->countLabel->text();
}

QString DownloadCompleteView::noticeText() const
{
    return ui->noticeLabel->isHidden() ? QString() : ui->noticeLabel->text();
}

void DownloadCompleteView::updateNotice()
{
    QStringList lines;
    if (m_unassigned > 0)
        lines << tr("DATA_DOWNLOAD_UNASSIGNED_COUNT").arg(m_unassigned);
    if (m_unreadable > 0)
        lines << tr("DATA_DOWNLOAD_UNREADABLE_COUNT").arg(m_unreadable);
    // An empty pet chooser for want of the pets list is no owner without such
    // pets: said above the lists, whose rows stay in sight.
    if (VetData::instance()->listsMissing()
        && ((hasReadings(dogDataList) && dogPets.isEmpty()) || (hasReadings(catDataList) && catPets.isEmpty())))
        lines << LoadNotice::text(LoadNotice::Subject::Pets, LoadNotice::Stand::Failed);
    ui->noticeLabel->setText(lines.join(QLatin1Char('\n')));
    ui->noticeLabel->setVisible(!lines.isEmpty());
}

void DownloadCompleteView::updateView()
{
    ui->countLabel->setText(tr("DATA_DOWNLOAD_DATA_COUNT") + QString::asprintf(" : %d", dataCount));
    updateNotice();

    for (GlucosedownloadList *list : qAsConst(listViews)) {
        const QString chosen = list->selectedPetIdx();
        if (!chosen.isEmpty())
            m_chosenPets.insert(list->breedCode(), chosen);
    }
    while (!listViews.isEmpty()) {
        GlucosedownloadList *list = listViews.takeLast();
        ui->verticalLayout->removeWidget(list);
        list->hide();
        list->deleteLater();
    }
    // A list starts on the pet chosen for it before, else on the top bar's pet.
    const QString currentPet = VetData::instance()->currentPetIdx();
    auto addLists = [this, &currentPet](const QList<QJsonArray> &family, const QJsonArray &pets, int firstCode) {
        for (int j = 0; j < family.size(); ++j) {
            if (family.at(j).isEmpty())
                continue;
            const int code = firstCode + j;
            auto *list = new GlucosedownloadList(nullptr);
            list->setMinimumHeight(200);
            list->setMaximumHeight(200);
            list->setData(code, pets, family.at(j));
            list->choosePet(currentPet);
            list->choosePet(m_chosenPets.value(code));
            list->setMarks(marks(code));
            list->setRefusals(refusals(code));
            if (pets.isEmpty())
                list->setEnabled(false);
            ui->verticalLayout->addWidget(list);
            listViews.append(list);
        }
    };
    addLists(dogDataList, dogPets, 11);
    addLists(catDataList, catPets, 21);
}

QJsonArray &DownloadCompleteView::slotArray(int code)
{
    return code > 20 ? catDataList[code - 21] : dogDataList[code - 11];
}

QStringList &DownloadCompleteView::refusals(int code)
{
    return padded(m_refusals[code], slotArray(code).size());
}

QList<bool> &DownloadCompleteView::marks(int code)
{
    return padded(m_marks[code], slotArray(code).size());
}

void DownloadCompleteView::keepMarks()
{
    for (GlucosedownloadList *list : qAsConst(listViews)) {
        QList<bool> &marked = marks(list->breedCode());
        std::fill(marked.begin(), marked.end(), false);
        for (const int r : list->checkedRows()) {
            if (r < marked.size())
                marked[r] = true;
        }
    }
}

void DownloadCompleteView::removeRow(int code, int row)
{
    refusals(code).removeAt(row);
    marks(code).removeAt(row);
    slotArray(code).removeAt(row);
    --dataCount;
}

bool DownloadCompleteView::SaveData()
{
    // One request at a time: the lists stay as they are until it is answered.
    if (m_saving)
        return true;
    QJsonArray upload;
    QList<PendingRow> pending;
    for (GlucosedownloadList *list : qAsConst(listViews)) {
        const QList<int> rows = list->checkedRows();
        if (rows.isEmpty())
            continue;
        const QString petIdx = list->selectedPetIdx();
        const int code = list->breedCode();
        const QJsonArray &source = slotArray(code);
        for (int k = rows.size() - 1; k >= 0; --k) {
            const int r = rows.at(k);
            if (r >= source.size())
                continue;
            QJsonObject reading = source.at(r).toObject();
            reading.insert(QStringLiteral("pet_idx"), petIdx);
            qDebug().noquote() << QJsonDocument(reading).toJson(QJsonDocument::Compact);
            upload.append(reading);
            pending.append({ code, r });
        }
    }
    if (upload.isEmpty())
        return true;

    m_saving = true;
    m_pending = pending;
    auto *agent = new SLObject(nullptr);
    connect(agent, &SLObject::executeCmd, this, &DownloadCompleteView::on_finished_saveGlucoseData);
    agent->sendJsonCmd(QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") },
        { QStringLiteral("cmd"), QStringLiteral("uploadData") }, { QStringLiteral("data"), upload } });
    return true;
}

void DownloadCompleteView::on_finished_saveGlucoseData(QJsonObject *result)
{
    // The agent client closes its own waiting overlay after this slot.
    m_saving = false;
    isStoring = false;
    const DownloadRules::UploadOutcome outcome = DownloadRules::readUploadReply(result);
    if (!outcome.accountsFor(m_pending.size())) {
        // Not known which were stored: nothing leaves the lists, and marks and
        // chosen pets stay for another try (the agent counts a repeat as present).
        m_pending.clear();
        const PopupHandler::Verdict verdict = PopupHandler::verdictFor(result, QStringLiteral("uploadData"));
        qWarning() << "uploadData not stored" << (verdict.key ? verdict.key : "");
        if (verdict.showMessage && !verdict.result)
            PopupHandler::instance()->checkReply(result, QStringLiteral("uploadData"));
        else
            UIBalloonAlertView::showMessage(tr("DATA_DOWNLOAD_SAVE_FAILED"), 1, 2000, false, 14);
        return;
    }

    // Stored and already stored readings leave; refused ones stay with their
    // reason, and every row that stays keeps the user's mark.
    keepMarks();
    QList<PendingRow> done;
    for (int k = 0; k < m_pending.size(); ++k) {
        const PendingRow &p = m_pending.at(k);
        if (outcome.rejections.contains(k))
            refusals(p.code)[p.row] = outcome.rejections.value(k);
        else
            done.append(p);
    }
    m_pending.clear();
    // Rows go from the highest down, so lower row numbers stay valid.
    std::sort(done.begin(), done.end(),
        [](const PendingRow &a, const PendingRow &b) { return a.code != b.code ? a.code < b.code : a.row > b.row; });
    for (const PendingRow &p : qAsConst(done))
        removeRow(p.code, p.row);
    qDebug() << "uploadData added" << outcome.added << "present" << outcome.duplicates << "refused"
             << outcome.rejections;
    const QString message
        = tr("DATA_DOWNLOAD_SAVE_RESULT").arg(outcome.added).arg(outcome.duplicates).arg(outcome.rejected);
    // On the main window, so it outlives a dialog that now closes.
    UIBalloonAlertView::showMessage(message, outcome.rejected > 0 ? 0 : 2, 2000, true, 14);

    if (dataCount <= 0)
        emit requestClose();
    else
        updateView();
}

void DownloadCompleteView::timerEvent(QTimerEvent *event)
{
    killTimer(event->timerId());
    timerId = 0;
    checkRemainData();
}

void DownloadCompleteView::checkRemainData()
{
    auto *dialog = new ExitConfirmDialog(0, tr("PET_DATA_STORE_POPUP"), tr("PET_DATA_PROGRESS_POPUP"), nullptr);
    connect(dialog, &ExitConfirmDialog::onClickedOk, this, &DownloadCompleteView::goaheadforstoringdata);
    connect(dialog, &ExitConfirmDialog::onClickedCancel, this, &DownloadCompleteView::stopstoringdata);
    dialog->exec();
}

void DownloadCompleteView::goaheadforstoringdata(QGenericArgument)
{
    isStoring = true;
    keepMarks();
    updateView();
}

void DownloadCompleteView::stopstoringdata(QGenericArgument)
{
    if (!isStoring)
        emit requestClose();
}

QString DownloadCompleteView::timeTextFromMSecs(const QString &msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs.toLongLong()).time().toString(Qt::TextDate);
}
