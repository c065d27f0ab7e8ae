#pragma once

#include "UiHIconTextButton.h"
