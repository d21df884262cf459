#include "VCLIBNG/Picture/VCPictureJpeg.h"

#include "VCLIBNG/File/VCFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr uint32_t kTransferRead = 0;
constexpr uint32_t kTransferWrite = 1;
constexpr int32_t kSeekCurrent = 1;
constexpr size_t kBridgeBytes = 4096;
// The library's own working memory (whole-image buffers of progressive files) stays below this.
constexpr long kLibraryMemoryLimit = 256L << 20;
// Decoded rows start in a buffer of this size and grow as rows arrive, so a header that
// claims a huge image costs nothing unless its data really decodes.
constexpr uint64_t kFirstRowBytes = 16ull << 20;

// Library errors come back here instead of ending the process.
struct ErrorHook {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void JumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorHook*>(info->err)->jump, 1);
}

uint32_t gMaxPixels = VCPictureJpeg::kDefaultMaxPixels;

// Warnings and traces are dropped, as every other diagnostic of the engine library is, except
// the two that say the data ran out: the library would go on padding the picture with zeros,
// for as many rows as the header claims.
void Quiet(j_common_ptr) {}

void Message(j_common_ptr info, int level)
{
    if (level < 0 &&
        (info->err->msg_code == JWRN_HIT_MARKER || info->err->msg_code == JWRN_JPEG_EOF))
        info->err->error_exit(info);
}

void InstallErrorHook(ErrorHook& hook, j_common_ptr info)
{
    info->err = jpeg_std_error(&hook.pub);
    hook.pub.error_exit = JumpBack;
    hook.pub.output_message = Quiet;
    hook.pub.emit_message = Message;
}

struct SourceBridge {
    jpeg_source_mgr pub;
    VCFile* file;
    JOCTET buffer[kBridgeBytes];
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<SourceBridge*>(info->src);
    const uint32_t got = source->file->Transfer(source->buffer, kBridgeBytes, kTransferRead);
    // Data that ends before the image does is an error, not an image padded with grey.
    if (got == 0) ERREXIT(info, JERR_INPUT_EMPTY);
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = got;
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    while (static_cast<unsigned long>(count) > source->bytes_in_buffer) {
        count -= static_cast<long>(source->bytes_in_buffer);
        FillInput(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

struct DestinationBridge {
    jpeg_destination_mgr pub;
    VCFile* file;
    JOCTET buffer[kBridgeBytes];
};

void InitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<DestinationBridge*>(info->dest);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kBridgeBytes;
}

boolean EmptyOutput(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<DestinationBridge*>(info->dest);
    if (destination->file->Transfer(destination->buffer, kBridgeBytes, kTransferWrite) !=
        kBridgeBytes)
        ERREXIT(info, JERR_FILE_WRITE);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kBridgeBytes;
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<DestinationBridge*>(info->dest);
    const uint32_t left = static_cast<uint32_t>(kBridgeBytes - destination->pub.free_in_buffer);
    if (left && destination->file->Transfer(destination->buffer, left, kTransferWrite) != left)
        ERREXIT(info, JERR_FILE_WRITE);
}

// Decodes one image. Kept free of objects with destructors: the library's errors longjmp here.
// `available` is what the file holds from the image's first byte on.
bool Decode(VCFile& file, uint64_t available, uint8_t*& pixels, uint16_t& width, uint16_t& height,
            size_t& unread)
{
    jpeg_decompress_struct info;
    ErrorHook hook;
    SourceBridge source;
    uint8_t* volatile rows = nullptr;
    InstallErrorHook(hook, reinterpret_cast<j_common_ptr>(&info));
    if (setjmp(hook.jump)) {
        jpeg_destroy_decompress(&info);
        delete[] rows;
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kLibraryMemoryLimit;
    source.file = &file;
    source.pub.init_source = InitSource;
    source.pub.fill_input_buffer = FillInput;
    source.pub.skip_input_data = SkipInput;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermSource;
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    info.src = &source.pub;

    jpeg_read_header(&info, TRUE);
    // Grey images are expanded to RGB by the library; four-channel images are refused rather
    // than written into rows sized for three.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ||
        info.num_components > 3 || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > 0xFFFF || info.image_height > 0xFFFF)
        ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
    // A header may claim far more than its data can hold; refuse before anything is allocated.
    const uint64_t claimed = uint64_t(info.image_width) * info.image_height;
    if (claimed > gMaxPixels || claimed > available * VCPictureJpeg::kMaxPixelsPerByte)
        ERREXIT(&info, JERR_IMAGE_TOO_BIG);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width != info.image_width ||
        info.output_height != info.image_height)
        ERREXIT(&info, JERR_CONVERSION_NOTIMPL);

    const uint64_t pitch = uint64_t(info.output_width) * 3;
    const uint64_t total = pitch * info.output_height;
    if (total > std::numeric_limits<uint32_t>::max()) ERREXIT(&info, JERR_WIDTH_OVERFLOW);
    uint64_t capacity = std::min(total, std::max(kFirstRowBytes, pitch));
    rows = new (std::nothrow) uint8_t[capacity];
    if (!rows) ERREXIT(&info, JERR_OUT_OF_MEMORY);
    while (info.output_scanline < info.output_height) {
        const uint64_t at = uint64_t(info.output_scanline) * pitch;
        if (at + pitch > capacity) {
            const uint64_t bigger = std::min(total, capacity * 2);
            uint8_t* grown = new (std::nothrow) uint8_t[bigger];
            if (!grown) ERREXIT(&info, JERR_OUT_OF_MEMORY);
            std::memcpy(grown, rows, at);
            delete[] rows;
            rows = grown;
            capacity = bigger;
        }
        JSAMPROW row = rows + at;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    unread = info.src->bytes_in_buffer;
    width = static_cast<uint16_t>(info.output_width);
    height = static_cast<uint16_t>(info.output_height);
    jpeg_destroy_decompress(&info);
    pixels = rows;
    return true;
}

bool Encode(VCFile& file, const uint8_t* pixels, uint16_t width, uint16_t height, uint32_t quality)
{
    jpeg_compress_struct info;
    ErrorHook hook;
    DestinationBridge destination;
    InstallErrorHook(hook, reinterpret_cast<j_common_ptr>(&info));
    if (setjmp(hook.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.file = &file;
    destination.pub.init_destination = InitDestination;
    destination.pub.empty_output_buffer = EmptyOutput;
    destination.pub.term_destination = TermDestination;
    info.dest = &destination.pub;
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, static_cast<int>(std::min<uint32_t>(quality, 100)), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels) + uint64_t(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

VCPictureJpeg::VCPictureJpeg() = default;

uint32_t VCPictureJpeg::GetMaxPixels() { return gMaxPixels; }

void VCPictureJpeg::SetMaxPixels(uint32_t pixels) { gMaxPixels = pixels; }

bool VCPictureJpeg::Load(const std::string& fileName) { return LoadFile(fileName); }

bool VCPictureJpeg::Save(const std::string& fileName) { return SaveFile(fileName); }

bool VCPictureJpeg::ReadFrom(VCFile& file)
{
    FreePixels();
    uint8_t* pixels = nullptr;
    uint16_t width = 0, height = 0;
    size_t unread = 0;
    uint64_t available = 0;
    if (!BytesLeft(file, available)) return false;
    if (!Decode(file, available, pixels, width, height, unread)) return false;
    std::unique_ptr<uint8_t[]> owned(pixels);
    // The bridge reads ahead in blocks; give back what belongs to whatever follows the image.
    if (unread && file.Seek(-static_cast<int32_t>(unread), kSeekCurrent) != 0) return false;
    m_format = kFormatRGB24;
    m_width = width;
    m_height = height;
    m_pitch = uint32_t(width) * 3;
    AdoptPixels(std::move(owned), uint32_t(width) * height * 3);
    return true;
}

bool VCPictureJpeg::WriteTo(VCFile& file)
{
    if (m_format != kFormatRGB24 && !ConvertTo(kFormatRGB24)) return false;
    if (m_width == 0 || m_height == 0 || m_dataSize != uint64_t(m_width) * m_height * 3)
        return false;
    return Encode(file, m_pixels.get(), m_width, m_height, m_quality);
}
