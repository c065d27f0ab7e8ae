#pragma once

#include "UiNumberEdits.h"
