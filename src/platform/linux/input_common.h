#pragma once
// Helpers shared by the Linux input layer (device list and raw sources).

#include "platform/input_devices.h"

#include <optional>
#include <string>

// Xlib's Display, without Xlib's macros in every includer.
struct _XDisplay;

namespace platform::linux_input {

// Keyboard when it has letter keys, Mouse when it has a left button and
// relative axes, else Other. The fd must be open on an evdev node.
input_devices::Kind classify_evdev(int fd);

// The "Device Node" property of an XInput device: its evdev path, when the
// X server has one (XTest and virtual devices have none).
std::optional<std::string> device_node_property(_XDisplay* display, int device);

// Adds a scroll valuator's delta to its running sum and takes out every whole
// increment: the notches scrolled, positive down (a negative increment turns
// the direction round). A remainder waits for the next delta.
int scroll_notches(double& sum, double delta, double increment);

} // namespace platform::linux_input
