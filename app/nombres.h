// The name collection now lives below the windows.
#pragma once
#include "run/nombres.h"
