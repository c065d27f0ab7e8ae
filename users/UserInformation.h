#pragma once

#include "OwnerPetRecords.h"

#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class ProfileSave;
class UIAlertView;
class UiCalendarOnlyButton;
class UiRecordNotice;
class UiHIconTextButton;
class UiRadio2Group;
class UiRadio2by2Group;
namespace Ui {
class UserInformation;
}

// The owner and pet profile page: the owner on the left, one pet of that
// owner on the right, Save and Cancel under the pet. It edits VetData's
// current owner and pet and creates new owners and pets.
class UserInformation : public QWidget {
    Q_OBJECT

public:
    enum UserInfoInvokeReason { ShowCurrent = 0, NewOwner = 1, NewPet = 2 };

    UserInformation(UserInfoInvokeReason reason, QWidget *parent = nullptr);
    ~UserInformation() override;

    UserInfoInvokeReason invokeReason() const { return m_invokeReason; }
    bool ownerModified() const { return m_ownerModified; }
    // Whether the current owner's and pet's stored records are on show; only
    // then may they be edited.
    bool ownerLoaded() const { return m_ownerLoaded; }
    bool petLoaded() const { return m_petLoaded; }
    UiRecordNotice *recordNotice() const { return m_notice; }
    bool isPetModified() const;
    const OwnerRecord &ownerRecord() const { return m_owner; }
    const PetRecord &petRecord() const { return m_pet; }

    UiHIconTextButton *saveButton() const { return m_saveButton; }
    UiHIconTextButton *cancelButton() const { return m_cancelButton; }
    UiHIconTextButton *editOwnerButton() const { return m_btnEdit_owner; }
    UiHIconTextButton *addPetButton() const { return m_btnAddPetInfo; }
    UiCalendarOnlyButton *ownerCalendarButton() const { return m_calendarButton_owner; }
    UiCalendarOnlyButton *petCalendarButton() const { return m_calendarButton_pet; }
    UiRadio2Group *ownerGenderRadios() const { return m_genderRadioGroup_owner; }
    UiRadio2Group *speciesRadios() const { return m_speciesRadioGroup; }
    UiRadio2by2Group *petSexRadios() const { return m_genderRadioGroup_pet; }

    // A text of more than 25 characters cut to 25 followed by "...".
    static QString shortenedOwnerName(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

public slots:
    // Called by the page holder as the page leaves.
    void stopObserving();

private slots:
    void on_saveButton_clicked();
    void on_cancelButton_clicked();
    void on_finished_getOwnerinfo(QJsonObject *result);
    void ownerSaveAnswered(bool stored);
    void on_calendar_owner_Textchanged();
    void on_userNameEdit_textEdited(const QString &text);
    void on_userEmailEdit_textEdited(const QString &text);
    void on_doctorNameEdit_textEdited(const QString &text);
    void on_hospitalEdit_textEdited(const QString &text);
    void on_doctorEmailEdit_textEdited(const QString &text);
    void on_femaleRadio_toggled();
    void on_maleRadio_toggled();
    void on_birthdayEdit_owner_dateChanged(QDate date);
    void on_btnEdit_owner_clicked();
    void on_calendarButtonChanged_owner();
    void changePetIndex(int petIndex);
    void currentPetChanged(int petIndex);
    // The lists loaded at last (they could not be at first): a page left
    // without an owner loads the current owner and pet.
    void listsLoadedAtLast();
    void on_finished_getPetinfo(QJsonObject *result);
    void petSaveAnswered(bool stored);
    void on_btnAddPetInfo_clicked();
    void on_calendarButtonChanged_pet();
    void on_lineEdit_pet_name_textEdited(const QString &text);
    void on_radioButton_species_dog_toggled();
    void on_radioButton_species_cat_toggled();
    void on_birthdayEdit_pet_dateChanged(QDate date);
    void on_calendar_pet_Textchanged();
    void on_genderRadioGroup_pet_toggled();
    void on_lineEdit_pet_color_textEdited(const QString &text);
    void on_lineEdit_pet_breed_textEdited(const QString &text);
    void on_lineEdit_pet_size_textEdited(const QString &text);

private:
    // Owner half and frame.
    void getOwnerinfo(const char *replySlot);
    void setOwnerdata(QJsonObject *result);
    void setOwnerUi();
    void getOwnerUi();
    void setOwnerModified(bool modified);
    void setPetModified(bool modified);
    void setOwnerViewMode();
    void setNewOwnerUi();
    void setOwnerNameEditable(bool editable);
    void addOwnerComboItem(const QString &text);
    void disableProfileGroups();
    // No owner is chosen: an empty form with nothing to act on, until an
    // owner loads.
    void showNoOwner();
    void leaveNoOwner();
    // Pet half.
    void getPetinfo(const char *replySlot);
    void setPetdata(QJsonObject *result);
    void setPetUi();
    void resetPetUi();
    void setPetUiEnabled(bool enabled);
    void getPetUi();
    void closeSaveOverlay();
    // The page no longer shows the owner (and its pet), or the pet, of the
    // save on its way.
    void leaveSavedOwner();
    void leaveSavedPet();
    // A save was refused: another user deleted the owner or pet on show.
    void forgetRemovedRecords();
    void sendCommand(const QString &cmd, const QJsonObject &parameters, const char *replySlot);
    // A record that is loading or did not load cannot be edited; one that
    // did not load says so.
    void setOwnerLoaded(bool loaded, bool failed);
    void setPetLoaded(bool loaded, bool failed);
    void setPetFieldsEnabled(bool enabled);
    void updateNotice();

    OwnerRecord m_owner;
    PetRecord m_pet;
    bool m_addingPet = false;
    Ui::UserInformation *ui;
    UiHIconTextButton *m_saveButton = nullptr;
    UiHIconTextButton *m_cancelButton = nullptr;
    UiHIconTextButton *m_btnEdit_owner = nullptr;
    UiHIconTextButton *m_btnAddPetInfo = nullptr;
    UserInfoInvokeReason m_invokeReason;
    UiCalendarOnlyButton *m_calendarButton_owner = nullptr;
    UiCalendarOnlyButton *m_calendarButton_pet = nullptr;
    UiRadio2Group *m_genderRadioGroup_owner = nullptr;
    UiRadio2Group *m_speciesRadioGroup = nullptr;
    UiRadio2by2Group *m_genderRadioGroup_pet = nullptr;
    bool m_ownerModified = false;
    bool m_petModified = false;
    // The save on its way, until it has ended.
    QPointer<ProfileSave> m_save;
    // The page's own overlay over a save, closed by this page only.
    QPointer<UIAlertView> m_saveOverlay;
    bool m_observing = false;
    bool m_ownerLoaded = false;
    bool m_petLoaded = false;
    bool m_ownerFailed = false;
    bool m_petFailed = false;
    bool m_showsNoOwner = false;
    UiRecordNotice *m_notice = nullptr;
};
