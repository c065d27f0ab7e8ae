#pragma once

#include <hidapi/hidapi.h>

// The hidapi calls the meter transports use, gathered in one table so that a
// test can put a fake device behind them. The default table is the real
// hidraw backend, which hands every report with its report number in byte 0.
// An open that fails leaves the reason of the device's open() in errno:
// EACCES when this account may not open the hidraw device.
struct HidApi {
    hid_device_info *(*enumerate)(unsigned short vendorId, unsigned short productId);
    void (*free_enumeration)(hid_device_info *devices);
    hid_device *(*open)(unsigned short vendorId, unsigned short productId, const wchar_t *serial);
    hid_device *(*open_path)(const char *path);
    int (*get_manufacturer_string)(hid_device *device, wchar_t *text, size_t maxLength);
    int (*get_product_string)(hid_device *device, wchar_t *text, size_t maxLength);
    int (*get_serial_number_string)(hid_device *device, wchar_t *text, size_t maxLength);
    int (*set_nonblocking)(hid_device *device, int nonblock);
    int (*read)(hid_device *device, unsigned char *data, size_t length);
    int (*read_timeout)(hid_device *device, unsigned char *data, size_t length, int milliseconds);
    int (*write)(hid_device *device, const unsigned char *data, size_t length);
    int (*send_feature_report)(hid_device *device, const unsigned char *data, size_t length);
    int (*get_feature_report)(hid_device *device, unsigned char *data, size_t length);
    void (*close)(hid_device *device);
};

// The table in use.
const HidApi &hidApi();
// Replaces the table; tests install their fake here and restore the real one after.
void setHidApi(const HidApi &api);
// The real hidapi calls.
const HidApi &realHidApi();
