// common/platform_win32.cpp -- the platform layer on Windows.
#ifdef _WIN32
#endif  // _WIN32
