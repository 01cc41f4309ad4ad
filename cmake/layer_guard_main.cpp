// The entry of a layer guard: linking is the check, running it does nothing.
#ifdef _WIN32
int wmain() {
    return 0;
}
#else
int main() {
    return 0;
}
#endif
