#pragma once

#include "UITableViewCommonCells.h"
