#pragma once

// Settings and limits of the capture back ends.
namespace KcCapture {

// V4L2: the folder holding the device nodes (and v4l/by-id), moved by this variable.
constexpr char V4l2FolderVariable[] = "KC_V4L2_DIR";
constexpr char V4l2DefaultFolder[] = "/dev";
// mmap streaming buffers handed to the driver.
constexpr int V4l2BufferCount = 4;
// The capture thread wakes at least this often to notice a stop.
constexpr int V4l2PollTimeoutMs = 100;

// Synthetic: the rate used when a capability gives none.
constexpr double SyntheticDefaultFps = 30.0;
// Quality of the test card's JPEG pictures.
constexpr int SyntheticJpegQuality = 85;

} // namespace KcCapture
