// Everything of the window kit in one include.
#pragma once

#include "platform/vstgui/base.hpp"
#include "platform/vstgui/control.hpp"
#include "platform/vstgui/drawcontext.hpp"
#include "platform/vstgui/events.hpp"
#include "platform/vstgui/font.hpp"
#include "platform/vstgui/frame.hpp"
#include "platform/vstgui/geometry.hpp"
#include "platform/vstgui/optionmenu.hpp"
#include "platform/vstgui/platform.hpp"
#include "platform/vstgui/slider.hpp"
#include "platform/vstgui/timer.hpp"
#include "platform/vstgui/view.hpp"
