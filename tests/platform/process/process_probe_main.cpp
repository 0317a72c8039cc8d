/*
 * Reports to the file named by its first argument its pid in decimal followed by a NUL, then each
 * further argument followed by its NUL, and exits with the number of those further arguments.
 */
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 255;
    FILE *out = std::fopen(argv[1], "wb");
    if (!out)
        return 254;
    std::fprintf(out, "%ld", static_cast<long>(getpid()));
    std::fputc('\0', out);
    for (int i = 2; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
    std::fclose(out);
    return argc - 2;
}
