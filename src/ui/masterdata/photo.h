#pragma once
// The goods photo as the editor's photo box holds it: the picture to show and, for a JPEG
// picture, its JPEG data, which is stored as it is. Any other picture (a bitmap record, a
// bitmap file, a camera frame) is encoded as JPEG at quality 90 through libjpeg when
// stored, so a stored picture always matches its flag "0".

#include "core/masterdata/goods.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace syt::ui {

struct Photo {
    QImage image;
    QByteArray jpeg;  // the picture's JPEG data; empty for a bitmap
    bool isNull() const { return image.isNull(); }
};

// libjpeg at the given quality; throws Error when the picture cannot be encoded.
QByteArray EncodeJpeg(const QImage& image, int quality = 90);
// A null image when the data is no readable JPEG.
QImage DecodeJpeg(const QByteArray& data);

// A stored photo read by its flag ("0" JPEG, "1" bitmap); a null photo for no picture.
// Throws Error when the data cannot be read as its flag says.
Photo PhotoFromStore(const GoodsPhoto& stored);
// A picture file: JPEG data is kept, any other picture Qt reads is a bitmap. Throws Error
// when the file cannot be read as a picture.
Photo PhotoFromFile(const QString& path);
// The data to store: the JPEG data, or the picture encoded at quality 90; empty for none.
QByteArray PhotoToStore(const Photo& photo);

}  // namespace syt::ui
