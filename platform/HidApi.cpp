/*
 * Holds a replaceable process-wide table of hidapi calls beside a constant one, which stays
 * available for restoring.
 */
#include "platform/HidApi.h"

namespace {

// Entries are matched by position, so their order must follow HidApi's fields.
const HidApi kReal = {
    hid_enumerate,
    hid_free_enumeration,
    hid_open,
    hid_open_path,
    hid_get_manufacturer_string,
    hid_get_product_string,
    hid_get_serial_number_string,
    hid_set_nonblocking,
    hid_read,
    hid_read_timeout,
    hid_write,
    hid_send_feature_report,
    hid_get_feature_report,
    hid_close,
};

HidApi gCurrent = kReal;

} // namespace

const HidApi &hidApi()
{
    return gCurrent;
}

void setHidApi(const HidApi &api)
{
    gCurrent = api;
}

const HidApi &realHidApi()
{
    return kReal;
}
