// Stands in for the interactive board's library: reports "on the board" (0).
extern "C" __attribute__((visibility("default"))) int APPAPI_GetBoardInfo(char** buffer, int* length,
                                                                           int flags)
{
    (void)flags;
    if (buffer)
        *buffer = nullptr;
    if (length)
        *length = 0;
    return 0;
}
