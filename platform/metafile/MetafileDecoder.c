/* quillfield-metafile: turns the bytes of one enhanced or Windows metafile into SVG.
 *
 *   quillfield-metafile emf|wmf  < picture  > picture.svg
 *
 * The decoders parse bytes from outside (chromatograms loaded by the operator or handed over by another program),
 * so the program runs them in this process of their own: a malformed file that crashes or hangs a decoder ends
 * this process, never the window with the operator's unsaved entry. The process bounds itself (input and output
 * size, memory, processor time); the caller adds a wall-clock limit. Exit 0 with the SVG on standard output, or 1
 * with nothing. A Windows metafile may carry its 22-byte placeable header: libwmf reads it. */
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

enum {
    MaxInput = 16 << 20,   /* larger files are no chromatogram */
    MaxOutput = 64 << 20,
    CpuSeconds = 20,
};

static void limit(int resource, rlim_t value)
{
    struct rlimit r = {value, value};
    setrlimit(resource, &r);
}

static unsigned char *readAll(size_t *length)
{
    size_t capacity = 1 << 16, used = 0;
    unsigned char *buffer = malloc(capacity);
    while (buffer) {
        if (used == capacity) {
            if (capacity >= MaxInput) {
                free(buffer);
                return NULL;
            }
            unsigned char *grown = realloc(buffer, capacity * 2);
            if (!grown) {
                free(buffer);
                return NULL;
            }
            buffer = grown;
            capacity *= 2;
        }
        size_t got = fread(buffer + used, 1, capacity - used, stdin);
        used += got;
        if (got == 0)
            break;
    }
    if (!buffer || ferror(stdin)) {
        free(buffer);
        return NULL;
    }
    *length = used;
    return buffer;
}

static int emit(const char *svg, size_t length)
{
    if (!svg || length == 0 || length > MaxOutput)
        return 1;
    return fwrite(svg, 1, length, stdout) == length && fflush(stdout) == 0 ? 0 : 1;
}

static int enhanced(unsigned char *bytes, size_t length)
{
    generatorOptions options;
    memset(&options, 0, sizeof options);
    options.nameSpace = (char *)"";
    options.svgDelimiter = true;
    options.emfplus = true;
    char *svg = NULL;
    size_t svgLength = 0;
    /* emf2svg answers 1 for a converted picture. */
    int ok = emf2svg((char *)bytes, length, &svg, &svgLength, &options) == 1;
    int code = ok ? emit(svg, svgLength) : 1;
    free(svg);
    return code;
}

static int windows(unsigned char *bytes, size_t length)
{
    wmfAPI *api = NULL;
    wmfAPI_Options options;
    memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return 1;
    }
    char *svg = NULL;
    size_t svgLength = 0;
    FILE *out = open_memstream(&svg, &svgLength);
    wmfD_Rect bbox;
    unsigned int width = 0, height = 0;
    int ok = out && wmf_mem_open(api, bytes, (long)length) == wmf_E_None && wmf_scan(api, 0, &bbox) == wmf_E_None &&
             wmf_display_size(api, &width, &height, 72, 72) == wmf_E_None && width > 0 && height > 0;
    if (ok) {
        wmf_svg_t *device = WMF_SVG_GetData(api);
        device->out = wmf_stream_create(api, out);
        device->Description = (char *)"chromatogram";
        device->bbox = bbox;
        device->width = width;
        device->height = height;
        ok = device->out && wmf_play(api, 0, &bbox) == wmf_E_None;
    }
    wmf_api_destroy(api);
    if (out)
        fclose(out);
    int code = ok ? emit(svg, svgLength) : 1;
    free(svg);
    return code;
}

int main(int argc, char **argv)
{
    limit(RLIMIT_CPU, CpuSeconds);
    limit(RLIMIT_AS, (rlim_t)1 << 30);
    limit(RLIMIT_CORE, 0);
    if (argc != 2 || (strcmp(argv[1], "emf") != 0 && strcmp(argv[1], "wmf") != 0)) {
        fputs("usage: quillfield-metafile emf|wmf < picture > picture.svg\n", stderr);
        return 2;
    }
    size_t length = 0;
    unsigned char *bytes = readAll(&length);
    if (!bytes || length == 0) {
        free(bytes);
        return 1;
    }
    int code = strcmp(argv[1], "emf") == 0 ? enhanced(bytes, length) : windows(bytes, length);
    free(bytes);
    return code;
}
