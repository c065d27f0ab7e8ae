#pragma once

#include "UiRadioGroups.h"
