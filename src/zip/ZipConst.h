#pragma once
// The ZIP format's numbers and the texts the library raises and shows, named once for the
// reader, the writer and the codecs.

#include "bitmaps/LittleEndian.h"

#include <cstdint>

namespace zipconst {

// Record signatures ("PK" and two bytes), read and written little-endian.
inline constexpr std::uint32_t LocalHeaderSig = 0x04034B50;
inline constexpr std::uint32_t CentralHeaderSig = 0x02014B50;
inline constexpr std::uint32_t EndCentralSig = 0x06054B50;

// The signature's bytes in file order, for byte-wise searches.
inline constexpr std::uint8_t signatureByte(std::uint32_t signature, int index) {
    return static_cast<std::uint8_t>(signature >> (8 * index));
}

// Fixed sizes of the records before their variable parts.
inline constexpr int LocalHeaderSize = 30;
inline constexpr int CentralHeaderSize = 46;
inline constexpr int EndCentralSize = 22;
inline constexpr int DataDescriptorSize = 16;
inline constexpr int EncryptionHeaderSize = 12;
// A data descriptor is its signature (optional), the CRC and the two sizes.
inline constexpr std::uint32_t DataDescriptorSig = 0x08074B50;
inline constexpr int UnsignedDataDescriptorSize = 12;

// Field offsets in the local file header.
inline constexpr int LocalSharedFields = 4;
inline constexpr int LocalNameLength = 26;
inline constexpr int LocalExtraLength = 28;

// Field offsets in the central directory header.
inline constexpr int CentralVersionMadeBy = 4;
inline constexpr int CentralSharedFields = 6;
inline constexpr int CentralNameLength = 28;
inline constexpr int CentralExtraLength = 30;
inline constexpr int CentralCommentLength = 32;
inline constexpr int CentralDiskNumberStart = 34;
inline constexpr int CentralInternalAttributes = 36;
inline constexpr int CentralExternalAttributes = 38;
inline constexpr int CentralRelativeOffset = 42;

// The fields both headers hold, from the version needed to the uncompressed size, as offsets
// from the first of them (LocalSharedFields, CentralSharedFields).
inline constexpr int SharedVersionNeeded = 0;
inline constexpr int SharedFlags = 2;
inline constexpr int SharedMethod = 4;
inline constexpr int SharedDateTime = 6;
inline constexpr int SharedCrc = 10;
inline constexpr int SharedCompressedSize = 14;
inline constexpr int SharedUncompressedSize = 18;

// Field offsets in the end-of-central-directory record.
inline constexpr int EndThisDisk = 4;
inline constexpr int EndStartCentralDisk = 6;
inline constexpr int EndEntriesThisDisk = 8;
inline constexpr int EndEntries = 10;
inline constexpr int EndCentralDirSize = 12;
inline constexpr int EndCentralDirOffset = 16;
inline constexpr int EndCommentLength = 20;

// Each record's fixed part ends with its last field (a 2-byte length, the central header's
// 4-byte offset); the shared fields end with the 4-byte uncompressed size before the name length.
static_assert(LocalHeaderSize == LocalExtraLength + 2 && CentralHeaderSize == CentralRelativeOffset + 4 &&
              EndCentralSize == EndCommentLength + 2);
static_assert(LocalSharedFields + SharedUncompressedSize + 4 == LocalNameLength &&
              CentralSharedFields + SharedUncompressedSize + 4 == CentralNameLength);
static_assert(DataDescriptorSize == 4 + UnsignedDataDescriptorSize);

// Little-endian fields of a record in memory.
using littleendian::readU16;
using littleendian::readU32;

// The longest archive comment a 16-bit length can announce; the end record lies within
// this many bytes plus its own size of the file's end.
inline constexpr int MaxCommentLength = 65535;
// The most entries the records' counts hold. A size or offset field holds less than
// Zip64Mark, and a disk number less than Zip64DiskMark: the all-ones values say that the real
// one lies in a ZIP64 extra field.
inline constexpr std::int64_t MaxEntries = 0xFFFF;
inline constexpr std::uint32_t Zip64Mark = 0xFFFFFFFF;
inline constexpr std::uint16_t Zip64DiskMark = 0xFFFF;
// The most volumes a set can have: their numbers run from 0 to one below Zip64DiskMark.
inline constexpr int MaxVolumes = Zip64DiskMark;

// ZIP64 records, which this library neither reads nor writes: the end record that holds
// 64-bit counts and offsets, and its locator, which lies just before the plain end record.
inline constexpr std::uint32_t Zip64EndCentralSig = 0x06064B50;
inline constexpr std::uint32_t Zip64LocatorSig = 0x07064B50;
inline constexpr int Zip64LocatorSize = 20;

// General-purpose flag bits.
inline constexpr std::uint16_t FlagEncrypted = 0x0001;
inline constexpr std::uint16_t FlagDeflateOptions = 0x0006;
inline constexpr std::uint16_t FlagImplodeLargeDictionary = 0x0002;  // 8 KB, else 4 KB
inline constexpr std::uint16_t FlagImplodeLiteralTree = 0x0004;      // three trees, else two
inline constexpr std::uint16_t FlagDataDescriptor = 0x0008;
inline constexpr std::uint16_t FlagUtf8Names = 0x0800;

// The host of "version made by" (its high byte) whose names are the bytes its file system
// holds, UTF-8 in practice; its external attributes hold the file's mode in their high half.
inline constexpr int HostUnix = 3;
inline constexpr std::uint32_t UnixModeShift = 16;
inline constexpr std::uint32_t UnixRegularFile = 0100000;
inline constexpr std::uint32_t UnixReadWrite = 0644;  // what a DOS-made entry extracts as
inline constexpr std::uint32_t UnixReadOnly = 0444;

// Extra fields: a 16-bit id and a 16-bit data size before each one's data. The Unicode path
// field holds a version, the CRC-32 of the stored name it stands for, and the name in UTF-8.
inline constexpr int ExtraFieldHeaderSize = 4;
inline constexpr std::uint16_t ExtraZip64 = 0x0001;
inline constexpr std::uint16_t ExtraUnicodePath = 0x7075;
inline constexpr std::uint8_t UnicodePathVersion = 1;
inline constexpr int UnicodePathNameOffset = 5;

// Compression methods.
inline constexpr std::uint16_t MethodStored = 0;
inline constexpr std::uint16_t MethodShrunk = 1;
inline constexpr std::uint16_t MethodReduced1 = 2;
inline constexpr std::uint16_t MethodReduced4 = 5;
inline constexpr std::uint16_t MethodImploded = 6;
inline constexpr std::uint16_t MethodDeflated = 8;

// DOS attribute bits in the low byte of the external attributes.
inline constexpr std::uint32_t AttrReadOnly = 0x01;
inline constexpr std::uint32_t AttrHidden = 0x02;
inline constexpr std::uint32_t AttrSystem = 0x04;
inline constexpr std::uint32_t AttrVolume = 0x08;
inline constexpr std::uint32_t AttrDirectory = 0x10;
inline constexpr std::uint32_t AttrArchive = 0x20;

inline constexpr int ThisVersion = 218;
// Pieces of input between two pumps of the message loop.
inline constexpr int ReadPieceSize = 16000;
// Extracted bytes go to their file in pieces of this size, each with its progress events.
inline constexpr int WritePieceSize = 16000;
inline constexpr int ScanPumpInterval = 10240;
// The writer reads a file in pieces of at most this many bytes.
inline constexpr int MaxFileRead = 65535;
// An encrypted file's CRC is read ahead of its data in pieces of this size.
inline constexpr int CrcPrePassPiece = 4096;
// A spanned disk's label: this and the disk's number in three digits.
inline constexpr const char* DiskLabelPrefix = "PKBACK# ";
// A self-extracting archive's stub is passed over by the local-header scan.
inline constexpr int SfxStubSize = 14000;

}  // namespace zipconst

// The library's string table: the texts keep their ids so that a message can be traced.
namespace zipstr {

inline constexpr const char* OpenZipTitle = "Open a Zip File";                                           // 176
inline constexpr const char* OpenZipFilter =
    "Zip Files (*.ZIP)|*.zip|SFX Files (*.EXE)|*.exe|Jar Files (*.JAR)|*.jar|All Files (*.*)|*.*";     // 177
inline constexpr const char* CanceledDestDir = "User canceled Set Desination Directory";                 // 178
inline constexpr const char* IndexOutOfRange = "Index %d is out of range";                               // 179
inline constexpr const char* UserAborted = "User Aborted Operation";                                     // 181
inline constexpr const char* IncompleteZip = "Incomplete Zip File";                                      // 182
inline constexpr const char* NotValidZip = "Not a valid zip file!";                                      // 183
inline constexpr const char* InsertDisk = "Please insert disk ";                                         // 184
inline constexpr const char* OfMultiDiskSet = " of the multi-disk set.";                                 // 185
inline constexpr const char* CanceledZipName = "User canceled setting zip file name.";                   // 186
inline constexpr const char* CanceledZip = "User canceled Zip operation";                                // 187
inline constexpr const char* SeekError = "Seek error";                                                   // 190
inline constexpr const char* InvalidSeekOrigin = "Invalid seek origin (%d)";                             // 191
inline constexpr const char* PutbackOverflow = "Putback overflow";                                       // 192
inline constexpr const char* InflateOutOfMemory = "*** inflate out of memory ***";                       // 193
inline constexpr const char* PrematureEnd = "Premature end of file reached";                             // 194
inline constexpr const char* ReplaceExisting = "Replace existing file ";                                 // 195
inline constexpr const char* FileExistsAlert = "File Exists Alert";                                      // 196
inline constexpr const char* UnknownMethod = "Unknown Compression Method";                               // 197
inline constexpr const char* ZipError = "Zip Error";                                                     // 198
inline constexpr const char* LargerThanUncompressed = "File is larger than uncompressed size!";          // 199
inline constexpr const char* CouldNotCopyFrom = "Could not copy from ";                                  // 202
inline constexpr const char* ErrorCaption = "Error";                                                     // 203

// Fixed texts outside the table.
inline constexpr const char* CanceledNewDisk = "User canceled loading new disk.";
inline constexpr const char* DuplicateObjectIndex = "Duplicate Object index";
inline constexpr const char* ArchiveBusy = "The archive is busy with an extraction";
inline constexpr const char* ArchiveBusyWriting = "The archive is busy with a pass of the writer";
inline constexpr const char* VolumesOverArchive = "A multi-volume set cannot be written over the existing archive ";
inline constexpr const char* VolumeTooSmall = "The volume size cannot hold the archive's largest header or its end record";
inline constexpr const char* NoRoomOnDrive = "The drive has no room left for the archive ";
inline constexpr const char* SpannedUpdate = "An archive whose directory spans volumes cannot be updated";
inline constexpr const char* RebuiltUpdate =
    "An archive whose directory was rebuilt from its local headers cannot be updated";
inline constexpr const char* BadKeptEntry = "An entry's local header is missing or its data run past the archive's end: ";
inline constexpr const char* PastFormatLimits = "The archive would pass the ZIP format's limits of 4 GiB and 65535 entries";
// After the archive's name.
inline constexpr const char* UsesZip64 = " uses ZIP64 extensions, which this program cannot read";
inline constexpr const char* CannotReplaceArchive = "Cannot replace the archive ";
inline constexpr const char* MissingFolder = "The folder does not exist: ";
inline constexpr const char* NoTemporaryFile = "Cannot make a temporary file in the folder ";
inline constexpr const char* TooManyVolumes =
    "A set holds at most 65535 volumes, \".001\" to \".65535\"; the archive needs more: ";
inline constexpr const char* OverlappingEntries =
    "Entries of the archive overlap, so it is not updated; extraction refuses this one too: ";

}  // namespace zipstr
