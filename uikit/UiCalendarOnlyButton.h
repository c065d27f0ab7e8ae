#pragma once

#include "UICalendarButton.h"
