#pragma once

// Switches of a canvas's behaviour, as bit flags (KcSlatecoreConstants::CanvasFlag*).
class IKcCanvasOptions
{
public:
    virtual ~IKcCanvasOptions() = default;
    virtual void setCanvasFlags(int flags) = 0;
    virtual int canvasFlags() = 0;
};
