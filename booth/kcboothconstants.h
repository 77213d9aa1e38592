#pragma once

namespace KcBoothConstants {

// Buffers the frame queue prepares per chosen format; more samples than this drop the oldest.
constexpr int kQueueBuffers = 4;

// Result codes of the booth's operations.
constexpr int kOk = 0;
constexpr int kNotRunning = 1;        // stopPreview when not running
constexpr int kNotReady = -1;         // start before open; convert or getCapFormat before a format
constexpr int kNotSupported = -2;     // setCapFormat
constexpr int kNoCamera = -2;         // no camera at all
constexpr int kUnknownCamera = -5;    // no camera with that id
constexpr int kStartFailed = -5;      // the camera would not stream
constexpr int kOpenRefused = -10;     // the camera would not open
constexpr int kFormatRefused = -12;   // the camera refused the chosen format

// Black in I420.
constexpr unsigned char kBlackY = 16;
constexpr unsigned char kBlackUV = 128;

} // namespace KcBoothConstants
