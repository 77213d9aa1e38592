#pragma once

// A receiver of converted booth pictures. The booth keeps the one it is given but never calls it:
// the engine pulls samples from the booth's queue instead.
class IKcYUVDataCallBack
{
protected:
    ~IKcYUVDataCallBack() = default;
};
