// JPEG files written and read by the system's JPEG library itself, for the
// codings and scan scripts FreeImage's writer does not offer: arithmetic
// coding, restart intervals and scripts that leave coefficients unrefined.
#pragma once
#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <jpeglib.h>

#include <string>
#include <vector>

namespace libjpeg {

struct Options
{
    bool arithmetic = false;
    bool progressive = false;   // the library's own progression, unless `script`
    int restartInterval = 0;    // minimum coded units
    std::vector<jpeg_scan_info> script;
};

// The test picture: 61 x 43 RGB, smooth areas and edges, top row first.
inline std::vector<unsigned char> Picture(int& width, int& height)
{
    width = 61, height = 43;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(x * 4);
            p[1] = static_cast<unsigned char>((x / 7 + y / 5) % 2 ? 220 : 30);
            p[2] = static_cast<unsigned char>((x * y * 13) >> 4);
        }
    return rgb;
}

namespace detail {

struct Errors
{
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

inline void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->back, 1); }
inline void Quiet(j_common_ptr) {}

} // namespace detail

// The test picture as a JPEG file of quality 85, 4:2:0.
inline std::string Encode(const Options& options)
{
    int width = 0, height = 0;
    const std::vector<unsigned char> rgb = Picture(width, height);
    jpeg_compress_struct info;
    detail::Errors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = detail::Fail;
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        std::free(memory);
        return std::string();
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    info.arith_code = options.arithmetic ? TRUE : FALSE;
    info.restart_interval = static_cast<unsigned>(options.restartInterval);
    if (!options.script.empty()) {
        info.scan_info = options.script.data();
        info.num_scans = static_cast<int>(options.script.size());
    } else if (options.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(memory), size);
    std::free(memory);
    return bytes;
}

// The library's decode of a whole file, RGB top row first, with the settings
// FreeImage decodes with by default (the fast integer transform, plain
// upsampling); empty when it fails.
inline std::vector<unsigned char> Decode(const std::string& bytes, int& width, int& height)
{
    jpeg_decompress_struct info;
    detail::Errors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = detail::Fail;
    errors.manager.output_message = detail::Quiet;
    std::vector<unsigned char> rgb;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    rgb.resize(static_cast<size_t>(width) * height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &rgb[static_cast<size_t>(info.output_scanline) * width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rgb;
}

} // namespace libjpeg
