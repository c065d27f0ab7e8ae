#pragma once

#include "OwnerPetRecords.h"

#include <QObject>

class QJsonObject;

// One press of Save on the owner and pet profile, carried to its end whether
// the agent answers in time or late, and whether or not the page is still
// there: the owner as it was at the press, then (once the owner is stored)
// the pet as it was then, a new pet's health record, and last VetData's
// reload. A new owner or pet becomes current only while the page still shows
// it and no other owner or pet was chosen since: a late answer stores what
// was confirmed and leaves what the user did after it alone.
class ProfileSave : public QObject {
    Q_OBJECT

public:
    ProfileSave(bool withOwner, const OwnerRecord &owner, bool withPet, const PetRecord &pet);

    // Sends the first command; the object deletes itself once the save ends.
    void start();
    bool hasEnded() const { return m_ended; }

    bool savesPet() const { return m_withPet; }
    bool addsOwner() const { return m_addsOwner; }
    // As they were at the press; a new one with the idx the agent gave it.
    const OwnerRecord &owner() const { return m_owner; }
    const PetRecord &pet() const { return m_pet; }

    // Whether the page still shows the owner, or the pet, of this save: it
    // tells the save when it loads or clears another record, or goes.
    bool ownerShown() const { return m_ownerShown; }
    bool petShown() const { return m_petShown; }
    void pageLeftOwner();
    void pageLeftPet() { m_petShown = false; }
    // Whether VetData's current owner and pet are still those of the press.
    bool choiceKept() const;
    // Whether the agent refused the save because another user deleted the
    // owner or pet it named; the lists are then on their way again.
    bool recordRemoved() const { return m_recordRemoved; }

signals:
    void ownerAnswered(bool stored);
    void petAnswered(bool stored);
    // A command passed the bound without an answer; the save goes on.
    void notAnsweredInTime();

private:
    void send(const QString &cmd, const QJsonObject &parameters, void (ProfileSave::*reply)(QJsonObject *));
    void savePet();
    void ownerReply(QJsonObject *result);
    void petReply(QJsonObject *result);
    void healthReply(QJsonObject *result);
    void reloadLists(bool petStored);
    // Shows a refusal; false when the reply is one.
    bool accepted(QJsonObject *result);
    void end();

    const bool m_withOwner;
    const bool m_withPet;
    const bool m_addsOwner;
    const bool m_addsPet;
    OwnerRecord m_owner;
    PetRecord m_pet;
    bool m_ended = false;
    bool m_recordRemoved = false;
    bool m_ownerShown = true;
    bool m_petShown = true;
    // VetData's current owner and pet at the press.
    QString m_ownerAtPress;
    QString m_petAtPress;
};
