// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frames/frame_dump.h"

#include <algorithm>
#include <fstream>

#include "decoding/acceptance.h"
#include "decoding/byte_source.h"
#include "decoding/kiss_reader.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {
namespace {

// Positions of the AX.25 header (from 1, the KISS command byte at 1).
constexpr int kDestinationStart = 2;
// Each address is 7 bytes: the source follows the destination (2 + 7 = 9), and control (9 + 7 =
// 16) and PID (17) follow the source.
constexpr int kSourceStart = 9;
constexpr int kControlPosition = 16;
constexpr int kPidPosition = 17;
constexpr int kAddressLength = 7;
// The hex dump shows 16 bytes per line.
constexpr int kBytesPerLine = 16;

// The address at `start` as SourceAddress writes the source: it reads the source's positions.
QString AddressAt(std::span<const std::uint8_t> bytes, int start) {
  // Any address is copied into the source slot of a zeroed buffer, so SourceAddress formats the
  // destination the same way. The caller has already checked that the bytes reach the address end.
  FrameBytes frame{};
  std::copy_n(bytes.begin() + (start - 1), kAddressLength, frame.begin() + (kSourceStart - 1));
  return ToQString(SourceAddress(frame));
}

QString HexByte(std::uint8_t byte) {
  // Example: 10 gives "a", which is padded and raised to "0A".
  return QString::number(byte, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

QString ByteText(std::uint8_t byte) { return QStringLiteral("0x") + HexByte(byte); }

}  // namespace

FrameBytesBack ReadFrameBack(const FrameLog& log, std::int64_t offset, std::int64_t length) {
  const QString name = ShownName(log.path);
  // A log without an identity was received live, so it has no file to read the bytes back from.
  if (!log.identity) {
    return {{}, QStringLiteral("Received live: the frame's bytes are not read back")};
  }
  const QString changed =
      name + QStringLiteral(": the log has changed since it was decoded; its bytes are not shown");
  // Another file at its path, or the same file written again since.
  std::error_code error;
  const auto size = std::filesystem::file_size(log.path, error);
  // The identity, size and modification time must all match what was recorded when decoding
  // started; a failure to read either size or time also counts as changed.
  if (IdentityOf(log.path) != log.identity || error ||
      static_cast<std::int64_t>(size) != log.size ||
      std::filesystem::last_write_time(log.path, error) != log.modified || error) {
    return {{}, changed};
  }
  std::ifstream in(log.path, std::ios::binary);
  // Escapes take two bytes each, and the closing FEND one more.
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(2 * kFrameBufferSize + 1));
  in.seekg(offset);
  in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  // Failing together with end-of-file is a short read at the file's end, which is accepted;
  // gcount() then trims the buffer to what was read.
  if (in.bad() || (in.fail() && !in.eof())) {
    return {{}, name + QStringLiteral(": cannot be read")};
  }
  raw.resize(static_cast<std::size_t>(in.gcount()));
  MemorySource source(raw);
  KissReader reader;
  // Only the single KISS frame that starts at `offset` is read.
  reader.ReadFrame(source);
  // The recorded length is capped at the buffer size. If the reader finds a shorter frame, for
  // example 30 bytes where 40 were recorded, the file no longer matches and is reported as
  // changed.
  const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(length, kFrameBufferSize));
  if (static_cast<std::size_t>(reader.FrameLength()) < wanted) return {{}, changed};
  const FrameBytes& buffer = reader.FrameBuffer();
  return {{buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(wanted)}, {}};
}

QString FrameHeaderText(std::span<const std::uint8_t> bytes, std::int64_t length) {
  // An empty byte span means only an escape stood between the frame's FENDs, as the text says.
  if (bytes.empty()) return QStringLiteral("No bytes: only an escape stood between its FENDs");
  QString text = QStringLiteral("KISS command: %1").arg(ByteText(bytes[0]));
  // A frame that starts with the timestamp command byte has no AX.25 header to decode.
  if (bytes[0] == kTimestampCommand) {
    return text + QStringLiteral(" (a reception stamp or another command: no AX.25 header)");
  }
  // A 1-based position is readable only when it lies within both the frame's recorded length and
  // the bytes actually held.
  const auto at = [&](int position) { return static_cast<std::int64_t>(position) <= length &&
                                             static_cast<std::size_t>(position) <= bytes.size(); };
  // Both addresses must be present before either is shown.
  if (!at(kAddressEnd)) return text + QStringLiteral("\nAX.25 header: too short to read");
  text += QStringLiteral("\nDestination: ") + AddressAt(bytes, kDestinationStart);
  text += QStringLiteral("\nSource: ") + AddressAt(bytes, kSourceStart);
  // Control and PID are each shown only when the frame reaches their positions; a frame that ends
  // after the addresses shows only the addresses.
  if (at(kControlPosition)) {
    text += QStringLiteral("\nControl: ") + ByteText(bytes[kControlPosition - 1]);
  }
  if (at(kPidPosition)) text += QStringLiteral("\nPID: ") + ByteText(bytes[kPidPosition - 1]);
  return text;
}

QString HexDumpText(std::span<const std::uint8_t> bytes) {
  QString text;
  // Each line holds an offset of 4 hex digits, the byte values padded to 48 characters, and the
  // printable ASCII bytes with '.' for the rest. Example: 20 bytes give lines "0000" and "0010",
  // and the second line's 4 bytes keep the text column aligned with the first.
  for (std::size_t start = 0; start < bytes.size(); start += kBytesPerLine) {
    const std::size_t end = std::min(bytes.size(), start + kBytesPerLine);
    QString hex;
    QString shown;
    for (std::size_t i = start; i < end; ++i) {
      hex += HexByte(bytes[i]) + QLatin1Char(' ');
      shown += bytes[i] >= 0x20 && bytes[i] < 0x7F ? QChar(static_cast<char16_t>(bytes[i])) : QLatin1Char('.');
    }
    text += QString::number(start, 16).rightJustified(4, QLatin1Char('0')).toUpper() + QStringLiteral("  ") +
            hex.leftJustified(3 * kBytesPerLine) + QLatin1Char(' ') + shown + QLatin1Char('\n');
  }
  return text;
}

}  // namespace oribi2::ui
