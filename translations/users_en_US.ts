<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>UserMain</name>
    <message>
        <source>OWNER_PET_INFO</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>PET_HEALTH</source>
        <translation>Health Management</translation>
    </message>
    <message>
        <source>PET_SETTIME</source>
        <translation>Time Setting</translation>
    </message>
    <message>
        <source>MANAGE_OWNER_PET</source>
        <translation>List Management</translation>
    </message>
</context>
<context>
    <name>UserInformation</name>
    <message>
        <source>USER_INFO_FUTURE_DATE_POPUP</source>
        <translation>The date of registration cannot be later than today.</translation>
    </message>
    <message>
        <source>PET_INFO_FUTURE_DATE_POPUP</source>
        <translation>The date of birth cannot be later than today.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>USER_INFO_BASIC</source>
        <translation>Owner Information</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
    <message>
        <source>USER_INFO_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>USER_INFO_BIRTHDAY</source>
        <translation>Date of Registration</translation>
    </message>
    <message>
        <source>USER_INFO_SEX</source>
        <translation>Gender</translation>
    </message>
    <message>
        <source>USER_INFO_EMAIL</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>USER_INFO_MEDICAL</source>
        <translation>Medical Information</translation>
    </message>
    <message>
        <source>USER_INFO_DOCTOR</source>
        <translation>Name of Doctor</translation>
    </message>
    <message>
        <source>USER_INFO_HOSPITAL_NAME</source>
        <translation>Name of Hospital</translation>
    </message>
    <message>
        <source>PET_INFO_BASIC</source>
        <translation>Pet Information</translation>
    </message>
    <message>
        <source>PET_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>PET_BIRTHDAY</source>
        <translation>Date of Birth</translation>
    </message>
    <message>
        <source>PET_SPEICES</source>
        <translation>Species</translation>
    </message>
    <message>
        <source>PET_SEX</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>PET_COLOR</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>PET_BREED</source>
        <translation>Breed</translation>
    </message>
    <message>
        <source>PET_SIZE</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>USER_INFO_MALE</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>USER_INFO_FEMALE</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>PET_SPEICES_DOG</source>
        <translation>Dog</translation>
    </message>
    <message>
        <source>PET_SPEICES_CAT</source>
        <translation>Cat</translation>
    </message>
    <message>
        <source>PET_SEX_MALE</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>PET_SEX_MALE_M</source>
        <translation>Male(N.)</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE_M</source>
        <translation>Female(N.)</translation>
    </message>
    <message>
        <source>OWNER_INFO_ADD_NEWOWNER</source>
        <translation>Add owner</translation>
    </message>
    <message>
        <source>USER_INFO_NAME_INSERT_POPUP</source>
        <translation>Enter name.</translation>
    </message>
    <message>
        <source>PET_INFO_NAME_INSERT_POPUP</source>
        <translation>Enter pet name</translation>
    </message>
</context>
<context>
    <name>Ownermanagement</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>USER_INFO_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>USER_MANAGER_BIRTHDAY</source>
        <translation>Date of Reg.</translation>
    </message>
    <message>
        <source>USER_INFO_SEX</source>
        <translation>Gender</translation>
    </message>
    <message>
        <source>USER_INFO_MALE</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>USER_INFO_FEMALE</source>
        <translation>Female</translation>
    </message>
</context>
<context>
    <name>Petmanagement</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>PET_INFO_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>PET_INFO_SPEICES</source>
        <translation>Species</translation>
    </message>
    <message>
        <source>PET_INFO_BIRTHDAY</source>
        <translation>Date of Birth</translation>
    </message>
    <message>
        <source>PET_INFO_SEX</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>PET_SEX_MALE</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>PET_SEX_MALE_M</source>
        <translation>Male (N.)</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE_M</source>
        <translation>Female (N.)</translation>
    </message>
    <message>
        <source>PET_SPEICES_DOG</source>
        <translation>Dog</translation>
    </message>
    <message>
        <source>PET_SPEICES_CAT</source>
        <translation>Cat</translation>
    </message>
</context>
<context>
    <name>UserManagement</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>USER_MANAGER_SEARCH_NAME</source>
        <translation>Search owner name</translation>
    </message>
    <message>
        <source>USER_MANAGER_SEARCH_BIRTHDAY</source>
        <translation>Search date of registration</translation>
    </message>
    <message>
        <source>USER_MANAGER_INSERT_NAME</source>
        <translation>Enter Owner Name</translation>
    </message>
    <message>
        <source>MANAGEMENT_DELETE_TITLE</source>
        <translation>Delete owner/pet</translation>
    </message>
    <message>
        <source>MANAGEMENT_DEL_OWNER</source>
        <translation>Really delete an owner? Please mind the deletion of all pets of the owner.</translation>
    </message>
    <message>
        <source>MANAGEMENT_DELETE_PET</source>
        <translation>Really delete a pet?</translation>
    </message>
</context>
</TS>
