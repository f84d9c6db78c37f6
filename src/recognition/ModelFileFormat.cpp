#include "ModelFileFormat.h"

#include <QFile>
#include <QtEndian>

#include <array>
#include <cstdint>
#include <initializer_list>

namespace {

constexpr std::uint32_t kMagic = 0x67676d6c; // "ggml"
// ggml's file types divide by this to give the quantisation version.
constexpr std::int32_t kQuantVersionFactor = 1000;

// The weight types ggml knows (enum ggml_ftype), for which the loaders do
// not abort.
bool isKnownFileType(std::int32_t ftype)
{
    const std::int32_t type = ftype % kQuantVersionFactor;
    return (type >= 0 && type <= 3) || (type >= 7 && type <= 27);
}

// The header as little-endian 32-bit words after the magic.
struct Header {
    std::array<std::int32_t, 17> words{};
    bool complete = false;
};

Header readHeader(const QString& path)
{
    Header header;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return header;
    const QByteArray bytes = file.read(4 * (1 + static_cast<qint64>(header.words.size())));
    if (bytes.size() != 4 * (1 + static_cast<qsizetype>(header.words.size())))
        return header;
    if (qFromLittleEndian<std::uint32_t>(bytes.constData()) != kMagic)
        return header;
    for (std::size_t i = 0; i < header.words.size(); ++i)
        header.words[i] = qFromLittleEndian<std::int32_t>(bytes.constData() + 4 * (i + 1));
    header.complete = true;
    return header;
}

bool positive(const Header& h, std::initializer_list<std::size_t> indices)
{
    for (const std::size_t i : indices) {
        if (h.words[i] <= 0)
            return false;
    }
    return true;
}

// n_vocab n_audio_ctx n_audio_state n_audio_head n_audio_layer n_text_ctx
// n_text_state n_text_head n_text_layer n_mels ftype, then the mel filters'
// n_mel (= n_mels) and n_fft.
bool isWhisper(const Header& h)
{
    return positive(h, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) && isKnownFileType(h.words[10]) && h.words[11] == h.words[9];
}

// n_vocab n_audio_ctx n_audio_state n_audio_head n_audio_layer n_mels ftype
// n_fft subsampling_factor n_subsampling_channels n_conv_kernel n_pred_dim
// n_pred_layers n_tdt_durations n_max_tokens, then the mel filters' n_mel
// (= n_mels) and bin count (= n_fft / 2 + 1).
bool isParakeet(const Header& h)
{
    return positive(h, {0, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14}) && h.words[1] >= 0 && isKnownFileType(h.words[6])
        && h.words[15] == h.words[5] && h.words[16] == h.words[7] / 2 + 1;
}

} // namespace

ModelFileFormat::Kind ModelFileFormat::of(const QString& path)
{
    const Header header = readHeader(path);
    if (!header.complete)
        return Kind::unknown;
    if (isParakeet(header))
        return Kind::parakeet;
    if (isWhisper(header))
        return Kind::whisper;
    return Kind::unknown;
}
