#pragma once

#include <QString>

// A meter's device file that this account may not open, and what would let
// it: the user is told this rather than to check the cable.
struct RefusedDevice {
    QString path;
    // The group of the device file when joining it would help: the group may
    // read and write the file and is not the superuser's. Empty otherwise
    // (a hidraw device of root's alone needs a udev rule instead).
    QString group;
    bool isEmpty() const { return path.isEmpty(); }
};

namespace DeviceAccess {
// Whether an open failed for lack of permission (EACCES, EPERM).
bool isPermissionError(int errorNumber);
// Whether this account lacks the right to open the file for reading and
// writing (checked with the effective ids, as open() does).
bool mayNotOpen(const QString &path);
// The refused device, with its group read from the device file.
RefusedDevice refused(const QString &path);
} // namespace DeviceAccess
