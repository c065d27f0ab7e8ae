#pragma once

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVariant>

// One owner as the agent stores it; every field is text, empty when absent.
struct OwnerRecord {
    QString owner_idx;
    QString owner_name;
    QString owner_birthday;
    QString owner_birthdayNum;
    QString owner_gender;
    QString owner_email;
    QString owner_dr_name;
    QString owner_dr_number;
    QString owner_hospital_name;
    QString create_time;
    QString create_dt;
    QString base_owner_idx;

    // Every field from the reply's "owner" object; a missing or null object,
    // key or value, or a value that is no text, gives empty text.
    void readFrom(const QJsonObject &reply);
    // The nine keys a save sends, in their order.
    QJsonObject saveParameters() const;
};

// One pet as the agent stores it.
struct PetRecord {
    QString pet_idx;
    QString owner_idx;
    QString pet_name;
    QString pet_birthday;
    QString pet_birthdayNum;
    QString pet_sex;
    QString pet_color;
    QString pet_size;
    QString pet_species;
    QString pet_breed;
    QString create_time;
    QString create_dt;
    QString base_pet_idx;

    void readFrom(const QJsonObject &reply);
    QJsonObject saveParameters() const;
};

// The four glucose targets a new pet's health record starts with, taken from
// the settings, which hold them in the user's unit. The agent is always sent
// mg/dL: the value kept beside a mmol/L target when it still matches, else
// the mmol/L value multiplied by 18.016 and written without decimals.
QJsonObject newPetHealthParameters(
    const QString &petIdx, const QString &unit, const QHash<QString, QVariant> &settings);

// A birthday is a calendar date: the stored "yyyy-MM-dd" text when it reads as
// a date, else the local day of the stored instant (an empty or unreadable
// instant counts as 1970-01-01T00:00:00 UTC).
QDate birthdayDate(const QString &dateText, const QString &msecsText);
// The birthday of an owner or pet list entry ("owner" or "pet" keys) in the
// settings' date format.
QString birthdayDisplayText(const QJsonObject &entry, const QString &prefix);

// Text of a JSON value: a string as it is, anything else empty.
inline QString jsonText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}
