/*
 * Names, as tag_id constants, the TIFF tag numbers that the library's readers and writers use.
 * tag_id is a 16-bit unsigned type, matching the two-byte tag field of an IFD entry, so each value
 * here fits an entry as it stands. The constants are grouped by the directory they belong to, not
 * by number: baseline and extension tags, EXIF IFD tags, private Vav tags for the metalayer,
 * background and level IFDs, and DNG tags. Some tags hold offsets that lead to further IFDs rather
 * than data: ExifIFD, GPSIFD, InteroperabilityIFD, SubIFDs and IFDOffset.
 */
#pragma once
// Tag numbers of TIFF directories, by name.
//
// Every reader and writer of TIFF structures (the TIFF and Vav formats, the
// EXIF reader and writer, camera raw metadata) names tags through these
// constants; a bare tag number appears nowhere else.

#include <cstdint>

namespace vov::io::tiff::tags {

using tag_id = std::uint16_t;

// Baseline and extension tags (TIFF 6.0).
inline constexpr tag_id NewSubfileType = 254;
inline constexpr tag_id SubfileType = 255;
// ImageLength is the TIFF name for the image height in rows, beside ImageWidth in columns.
inline constexpr tag_id ImageWidth = 256;
inline constexpr tag_id ImageLength = 257;
inline constexpr tag_id BitsPerSample = 258;
inline constexpr tag_id Compression = 259;
inline constexpr tag_id PhotometricInterpretation = 262;
inline constexpr tag_id Threshholding = 263;
inline constexpr tag_id FillOrder = 266;
inline constexpr tag_id DocumentName = 269;
inline constexpr tag_id ImageDescription = 270;
inline constexpr tag_id Make = 271;
inline constexpr tag_id Model = 272;
// StripOffsets and StripByteCounts run in parallel: their k-th values give the start and the
// unpadded length of strip k, and the writer's striped data fills both lists together.
inline constexpr tag_id StripOffsets = 273;
inline constexpr tag_id Orientation = 274;
inline constexpr tag_id SamplesPerPixel = 277;
inline constexpr tag_id RowsPerStrip = 278;
inline constexpr tag_id StripByteCounts = 279;
inline constexpr tag_id MinSampleValue = 280;
inline constexpr tag_id MaxSampleValue = 281;
// XResolution and YResolution are RATIONAL values, written as a numerator and a denominator of
// four bytes each.
inline constexpr tag_id XResolution = 282;
inline constexpr tag_id YResolution = 283;
inline constexpr tag_id PlanarConfiguration = 284;
inline constexpr tag_id PageName = 285;
inline constexpr tag_id XPosition = 286;
inline constexpr tag_id YPosition = 287;
inline constexpr tag_id ResolutionUnit = 296;
inline constexpr tag_id PageNumber = 297;
inline constexpr tag_id TransferFunction = 301;
inline constexpr tag_id Software = 305;
// DateTime is ASCII of the form YYYY:MM:DD HH:MM:SS; with the NUL the writer appends, its count is
// 20.
inline constexpr tag_id DateTime = 306;
inline constexpr tag_id Artist = 315;
inline constexpr tag_id HostComputer = 316;
inline constexpr tag_id Predictor = 317;
inline constexpr tag_id WhitePoint = 318;
inline constexpr tag_id PrimaryChromaticities = 319;
inline constexpr tag_id ColorMap = 320;
// The tile tags take the place of the strip tags in tiled images: TileOffsets and TileByteCounts
// pair up per tile as StripOffsets and StripByteCounts do per strip.
inline constexpr tag_id TileWidth = 322;
inline constexpr tag_id TileLength = 323;
inline constexpr tag_id TileOffsets = 324;
inline constexpr tag_id TileByteCounts = 325;
inline constexpr tag_id SubIFDs = 330;
inline constexpr tag_id InkSet = 332;
inline constexpr tag_id TargetPrinter = 337;
inline constexpr tag_id ExtraSamples = 338;
inline constexpr tag_id SampleFormat = 339;
inline constexpr tag_id SMinSampleValue = 340;
inline constexpr tag_id SMaxSampleValue = 341;
// JPEGInterchangeFormat is the offset of an embedded JPEG stream and JPEGInterchangeFormatLength
// its length in bytes.
inline constexpr tag_id JPEGInterchangeFormat = 513;
inline constexpr tag_id JPEGInterchangeFormatLength = 514;
inline constexpr tag_id YCbCrCoefficients = 529;
inline constexpr tag_id YCbCrSubSampling = 530;
inline constexpr tag_id YCbCrPositioning = 531;
inline constexpr tag_id ReferenceBlackWhite = 532;
inline constexpr tag_id XMLPacket = 700;
// CFARepeatPatternDim gives the rows and columns of the colour filter pattern that CFAPattern
// lists; the EXIF IFD's own pattern tag is ExifCFAPattern, under another number.
inline constexpr tag_id CFARepeatPatternDim = 33421;
inline constexpr tag_id CFAPattern = 33422;
inline constexpr tag_id Copyright = 33432;
inline constexpr tag_id IPTC = 33723;
inline constexpr tag_id Photoshop = 34377;
// ExifIFD, GPSIFD and InteroperabilityIFD each hold a single offset, that of a further IFD with
// tags of its own.
inline constexpr tag_id ExifIFD = 34665;
inline constexpr tag_id ICCProfile = 34675;
inline constexpr tag_id GPSIFD = 34853;
inline constexpr tag_id InteroperabilityIFD = 40965;

// Tags of the EXIF IFD (EXIF 2.2), which ExifIFD points at.
inline constexpr tag_id ExposureTime = 33434;
inline constexpr tag_id FNumber = 33437;
inline constexpr tag_id ExposureProgram = 34850;
inline constexpr tag_id SpectralSensitivity = 34852;
inline constexpr tag_id ISOSpeedRatings = 34855;
// ExifVersion is four UNDEFINED bytes, which fit the entry's four-byte value field, so the writer
// stores it inline rather than at an offset.
inline constexpr tag_id ExifVersion = 36864;
inline constexpr tag_id DateTimeOriginal = 36867;
inline constexpr tag_id DateTimeDigitized = 36868;
inline constexpr tag_id ComponentsConfiguration = 37121;
inline constexpr tag_id CompressedBitsPerPixel = 37122;
inline constexpr tag_id ShutterSpeedValue = 37377;
inline constexpr tag_id ApertureValue = 37378;
inline constexpr tag_id BrightnessValue = 37379;
inline constexpr tag_id ExposureBiasValue = 37380;
inline constexpr tag_id MaxApertureValue = 37381;
inline constexpr tag_id SubjectDistance = 37382;
inline constexpr tag_id MeteringMode = 37383;
inline constexpr tag_id LightSource = 37384;
inline constexpr tag_id Flash = 37385;
inline constexpr tag_id FocalLength = 37386;
inline constexpr tag_id SubjectArea = 37396;
// MakerNote is an UNDEFINED block; the writer copies its bytes as they are, with no terminator.
inline constexpr tag_id MakerNote = 37500;
inline constexpr tag_id UserComment = 37510;
inline constexpr tag_id SubsecTime = 37520;
inline constexpr tag_id SubsecTimeOriginal = 37521;
inline constexpr tag_id SubsecTimeDigitized = 37522;
inline constexpr tag_id FlashpixVersion = 40960;
inline constexpr tag_id ColorSpace = 40961;
inline constexpr tag_id PixelXDimension = 40962;
inline constexpr tag_id PixelYDimension = 40963;
inline constexpr tag_id FlashEnergy = 41483;
inline constexpr tag_id FocalPlaneXResolution = 41486;
inline constexpr tag_id FocalPlaneYResolution = 41487;
inline constexpr tag_id FocalPlaneResolutionUnit = 41488;
inline constexpr tag_id SubjectLocation = 41492;
inline constexpr tag_id ExposureIndex = 41493;
inline constexpr tag_id SensingMethod = 41495;
inline constexpr tag_id FileSource = 41728;
inline constexpr tag_id SceneType = 41729;
inline constexpr tag_id ExifCFAPattern = 41730;  // CFAPattern of the EXIF IFD
inline constexpr tag_id CustomRendered = 41985;
inline constexpr tag_id ExposureMode = 41986;
inline constexpr tag_id WhiteBalance = 41987;
inline constexpr tag_id DigitalZoomRatio = 41988;
inline constexpr tag_id FocalLengthIn35mmFilm = 41989;
inline constexpr tag_id SceneCaptureType = 41990;
inline constexpr tag_id GainControl = 41991;
inline constexpr tag_id Contrast = 41992;
inline constexpr tag_id Saturation = 41993;
inline constexpr tag_id Sharpness = 41994;
inline constexpr tag_id SubjectDistanceRange = 41996;
inline constexpr tag_id ImageUniqueID = 42016;

// Private tags of the Vav format: IFDOffset points at the first IFD of the
// file's IFD list (the metalayer).
inline constexpr tag_id IFDOffset = 32790;
// The metalayer IFD: versions (four bytes each), the metadata XML and the
// encoder's precision.
inline constexpr tag_id VavFormatVersion = 32800;
inline constexpr tag_id VavCodecVersion = 32810;
inline constexpr tag_id VavMetaXML = 32820;
inline constexpr tag_id VavPrecision = 32830;
// The background IFD: the scalars and three blocks (offsets, byte counts,
// CRC-32 of each).
inline constexpr tag_id VavBrightnessLinearThreshold = 34020;
inline constexpr tag_id VavBrightnessMultiplier = 34040;
inline constexpr tag_id VavChromaticMultiplier = 34050;
// Each block's offsets and byte counts are named like StripOffsets and StripByteCounts, with its
// CRC tag following them.
inline constexpr tag_id VavCodeLengthsBOffsets = 35010;
inline constexpr tag_id VavCodeLengthsBByteCounts = 35020;
inline constexpr tag_id VavCodeLengthsBCRC = 35030;
inline constexpr tag_id VavCodeLengthsCOffsets = 36010;
inline constexpr tag_id VavCodeLengthsCByteCounts = 36020;
inline constexpr tag_id VavCodeLengthsCCRC = 36030;
inline constexpr tag_id VavMiniatureOffsets = 37010;
inline constexpr tag_id VavMiniatureByteCounts = 37020;
inline constexpr tag_id VavMiniatureCRC = 37030;
// A level IFD: the level's bit stream.
inline constexpr tag_id VavLevelOffsets = 38000;
inline constexpr tag_id VavLevelByteCounts = 38010;
inline constexpr tag_id VavLevelCRC = 38020;

// Digital negative (DNG) tags used by camera raw files.
inline constexpr tag_id DNGVersion = 50706;
inline constexpr tag_id UniqueCameraModel = 50708;
inline constexpr tag_id CFAPlaneColor = 50710;
inline constexpr tag_id CFALayout = 50711;
// BlackLevel and WhiteLevel bound the raw sample values: the level of no light and the level of a
// clipped sample.
inline constexpr tag_id BlackLevel = 50714;
inline constexpr tag_id WhiteLevel = 50717;
// ColorMatrix1 is the matrix for the light named by CalibrationIlluminant1, so the two are read
// together.
inline constexpr tag_id ColorMatrix1 = 50721;
inline constexpr tag_id AsShotNeutral = 50728;
inline constexpr tag_id CalibrationIlluminant1 = 50778;

}  // namespace vov::io::tiff::tags
