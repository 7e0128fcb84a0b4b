// The form layer: a small VCL-like library over the Win32 API.
#pragma once

#include "forms/Application.h"
#include "forms/Controls.h"
#include "forms/Description.h"
#include "forms/Form.h"
#include "forms/Graphics.h"
#include "forms/IniFile.h"
#include "forms/Timer.h"
#include "forms/Types.h"
#include "int_text.h"
