/*
 * Converts goods photos between stored bytes, files and QImage. JPEG goes through libjpeg
 * directly, with error_exit turned into a longjmp, so a bad file yields a null image or false
 * rather than ending the process. Other formats go through Qt. A Photo keeps the original JPEG
 * bytes beside its image, and PhotoToStore reuses them, encoding anew only when there are none.
 */
#include "ui/masterdata/photo.h"

#include "core/util/error.h"

#include <QFile>
#include <QImageReader>
#include <QBuffer>

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <jpeglib.h>

namespace syt::ui {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: jump back to
// the caller's setjmp. Only plain data lives between setjmp and the jump.
struct JpegError {
    // mgr must stay the first member, because jpegErrorExit casts the err pointer, which points at
    // mgr, back to the whole struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Installed as emit_message in decodeInto, so libjpeg warnings are dropped.
void jpegSilent(j_common_ptr, int) {}

bool isJpeg(const QByteArray& data)
{
    // Only the two-byte JPEG start-of-image marker is checked; data of 3 bytes or fewer is
    // rejected outright.
    return data.size() > 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8;
}

bool encodeInto(const QImage& rgb, int quality, unsigned char** out, unsigned long* size)
{
    jpeg_compress_struct c;
    JpegError err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    // jpeg_mem_dest allocates *out with malloc and grows it as needed; EncodeJpeg frees it.
    jpeg_mem_dest(&c, out, size);
    c.image_width = JDIMENSION(rgb.width());
    c.image_height = JDIMENSION(rgb.height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space has to be set first.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

bool decodeInto(const QByteArray& data, QImage* image)
{
    jpeg_decompress_struct d;
    JpegError err;
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilent;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    // Each side is capped at 20000 pixels, so a header naming a huge size cannot demand a huge
    // image.
    if (d.output_components != 3 || d.output_width == 0 || d.output_height == 0
        || d.output_width > 20000 || d.output_height > 20000) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    // The picture is made before any row is read; a jump afterwards leaves it half filled.
    *image = QImage(int(d.output_width), int(d.output_height), QImage::Format_RGB888);
    if (image->isNull()) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    while (d.output_scanline < d.output_height) {
        // Rows are decoded straight into the QImage, whose RGB888 lines use libjpeg's three-byte
        // RGB layout.
        JSAMPROW row = image->scanLine(int(d.output_scanline));
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

}  // namespace

QByteArray EncodeJpeg(const QImage& image, int quality)
{
    if (image.isNull())
        throw Error(QStringLiteral("没有可保存的图片"));
    // Any format, alpha included, becomes RGB888, since encodeInto writes exactly three bytes per
    // pixel.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = encodeInto(rgb, quality, &buffer, &size);
    QByteArray out;
    if (ok)
        out = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    // free runs on both paths; a null buffer is accepted by free.
    std::free(buffer);
    if (!ok || out.isEmpty())
        throw Error(QStringLiteral("图片无法保存为JPEG格式"));
    return out;
}

QImage DecodeJpeg(const QByteArray& data)
{
    if (!isJpeg(data))
        return {};
    QImage image;
    if (!decodeInto(data, &image))
        return {};
    return image;
}

Photo PhotoFromStore(const GoodsPhoto& stored)
{
    Photo p;
    // Flag 0 marks JPEG bytes and 1 marks BMP. Any other flag means no photo and returns an empty
    // Photo without an error.
    if (stored.flag == QLatin1String("0")) {
        p.image = DecodeJpeg(stored.data);
        // Keeping the stored bytes lets PhotoToStore write them back unchanged instead of
        // re-encoding.
        p.jpeg = stored.data;
    } else if (stored.flag == QLatin1String("1")) {
        p.image = QImage::fromData(stored.data, "BMP");
    } else {
        return {};
    }
    if (p.image.isNull())
        throw Error(QStringLiteral("商品图片无法读取"));
    return p;
}

Photo PhotoFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开图片文件：") + path);
    const QByteArray data = f.readAll();
    Photo p;
    if (isJpeg(data)) {
        p.image = DecodeJpeg(data);
        p.jpeg = data;
    } else {
        // jpeg stays empty here, so a PNG opened from a file is later stored as a fresh quality-90
        // JPEG.
        p.image = QImage::fromData(data);
    }
    if (p.image.isNull())
        throw Error(QStringLiteral("不是可以读取的图片文件：") + path);
    return p;
}

QByteArray PhotoToStore(const Photo& photo)
{
    if (photo.isNull())
        return {};
    return photo.jpeg.isEmpty() ? EncodeJpeg(photo.image, 90) : photo.jpeg;
}

}  // namespace syt::ui
