/*
 * Builds a display text for a filter-driver device and frees its strings.
 */
#include "tagbusdogdevinfo.h"

#include "touchwidestring.h"

std::wstring tagBusDogDevInfo::ToString() const
{
    std::wstring text = std::to_wstring(deviceId) + L": ";
    if (TouchWideString::isSet(description))
        return text + description;
    if (TouchWideString::isSet(hardwareId))
        return text + hardwareId;
    // The last choice may be null, and then the text is just the id, such as "7: ".
    if (pdoName)
        text += pdoName;
    return text;
}

void tagBusDogDevInfo::Release()
{
    // Copies of the struct share these strings, so only one of them may be released.
    TouchWideString::release(&pdoName);
    TouchWideString::release(&hardwareId);
    TouchWideString::release(&description);
    TouchWideString::release(&instanceId);
}
