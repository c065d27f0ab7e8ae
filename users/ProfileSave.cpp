#include "ProfileSave.h"

#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "uikit/UIBalloonAlertView.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

ProfileSave::ProfileSave(bool withOwner, const OwnerRecord &owner, bool withPet, const PetRecord &pet)
    : QObject(nullptr)
    , m_withOwner(withOwner)
    , m_withPet(withPet)
    , m_addsOwner(withOwner && owner.owner_idx.isEmpty())
    , m_addsPet(m_withPet && pet.pet_idx.isEmpty())
    , m_owner(owner)
    , m_pet(pet)
{
}

void ProfileSave::start()
{
    VetData *vet = VetData::instance();
    m_ownerAtPress = vet->currentOwnerIdx();
    m_petAtPress = vet->currentPetIdx();
    if (m_withOwner)
        send(m_addsOwner ? QStringLiteral("addOwnerinfo") : QStringLiteral("setOwnerinfo"), m_owner.saveParameters(),
            &ProfileSave::ownerReply);
    else if (m_withPet)
        savePet();
    else
        end();
}

void ProfileSave::end()
{
    m_ended = true;
    deleteLater();
}

void ProfileSave::pageLeftOwner()
{
    m_ownerShown = false;
    m_petShown = false;
}

bool ProfileSave::choiceKept() const
{
    const VetData *vet = VetData::instance();
    return vet->currentOwnerIdx() == m_ownerAtPress && vet->currentPetIdx() == m_petAtPress;
}

void ProfileSave::send(const QString &cmd, const QJsonObject &parameters, void (ProfileSave::*reply)(QJsonObject *))
{
    const QJsonObject command { { "ver", "1.0" }, { "cmd", cmd }, { "data", QJsonArray { parameters } } };
    qDebug() << QJsonDocument(command).toJson(QJsonDocument::Compact);
    auto *client = new SLObject(nullptr);
    connect(client, &SLObject::executeCmd, this, reply);
    connect(client, &SLObject::notAnsweredInTime, this, &ProfileSave::notAnsweredInTime);
    client->sendJsonCmd(command);
}

void ProfileSave::savePet()
{
    send(m_addsPet ? QStringLiteral("addPetinfo") : QStringLiteral("setPetinfo"), m_pet.saveParameters(),
        &ProfileSave::petReply);
}

void ProfileSave::ownerReply(QJsonObject *result)
{
    if (result)
        qDebug() << QJsonDocument(*result).toJson(QJsonDocument::Compact);
    // A refused or unanswered save ends here, "uif70" included: nothing
    // further is sent.
    if (!accepted(result)) {
        emit ownerAnswered(false);
        end();
        return;
    }
    const QJsonValue idx = result->value(QLatin1String("owner")).toObject().value(QLatin1String("owner_idx"));
    if (!idx.isNull() && !idx.isUndefined())
        m_owner.owner_idx = jsonText(idx);
    qDebug() << "owner_idx = " << m_owner.owner_idx;
    emit ownerAnswered(true);
    if (m_withPet) {
        // The pet as it was at the press: what was typed into it since waits
        // for a Save of its own.
        savePet();
        return;
    }
    reloadLists(false);
    end();
}

void ProfileSave::petReply(QJsonObject *result)
{
    if (!accepted(result)) {
        emit petAnswered(false);
        end();
        return;
    }
    if (m_addsPet) {
        const QString petIdx = jsonText(result->value(QLatin1String("pet")).toObject().value(QLatin1String("pet_idx")));
        if (petIdx.isEmpty()) {
            // Stored nothing we could name: nothing more may follow.
            qWarning() << "addPetinfo answered without a pet_idx";
            UIBalloonAlertView::showMessage(
                QCoreApplication::translate("PopupHandler", "POPUPHANDLER_NEW_USER_SAVE_FAIL_POPUP"), 0, 2000, false,
                14);
            emit petAnswered(false);
            end();
            return;
        }
        m_pet.pet_idx = petIdx;
        qDebug() << "pet_idx = " << petIdx;
        emit petAnswered(true);
        Settings *settings = Settings::instance();
        send(QStringLiteral("addPetHealthinfo"),
            newPetHealthParameters(petIdx, settings->getGlucoseUnit(), settings->getSettings()),
            &ProfileSave::healthReply);
        return;
    }
    emit petAnswered(true);
    reloadLists(true);
    end();
}

bool ProfileSave::accepted(QJsonObject *result)
{
    m_recordRemoved = PopupHandler::ownerOrPetRemoved(result);
    return PopupHandler::instance()->checkReply(result, QString());
}

void ProfileSave::healthReply(QJsonObject *result)
{
    // The pet is stored whatever the health record's answer; a refused record
    // is shown, and the pet is still taken into the lists. Without any answer
    // a reload would find no agent either.
    PopupHandler::instance()->checkReply(result, QString());
    if (result)
        reloadLists(true);
    end();
}

void ProfileSave::reloadLists(bool petStored)
{
    VetData *vet = VetData::instance();
    // An owner or pet chosen since the press stays current.
    const bool sameChoice = choiceKept();
    if (!petStored) {
        if (m_addsOwner && m_ownerShown && sameChoice)
            vet->presetCurrentOwnerIdx(m_owner.owner_idx);
        vet->reloadOwnersList();
        return;
    }
    if (m_petShown && sameChoice)
        vet->presetCurrentPetIdx(m_pet.pet_idx);
    // A stored owner may carry a new name for every list; a pet alone
    // changes only its owner's pet list, and only the current owner's is held.
    if (m_withOwner)
        vet->reloadOwnersList();
    else if (vet->currentOwnerIdx() == m_pet.owner_idx)
        vet->reloadPetsList();
}
