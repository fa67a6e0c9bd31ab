#!/usr/bin/env python3
"""Writes the built-in output-format catalogue (Format.pro) from the tables below.

The shipped file is this script's output, committed beside it; run it after changing a table:
    tools/FormatCatalogue/make_format_pro.py > CastravoAltivo/Resources/Format.pro
The loader checks the result at start and a unit test checks the shipped file.
"""
import json
import re
import sys

SF = "Smart Fit"

CODECS = {
    # video
    "H264": {"kind": "v", "name": "H.264", "codec": "h264", "ffmpeg": ["libx264"], "profileLevel": True,
             "pixfmt": "yuv420p", "options": ["-preset", "veryfast"], "maxW": 4096, "maxH": 2304},
    "HEVC": {"kind": "v", "name": "H.265/HEVC", "codec": "hevc", "ffmpeg": ["libx265"], "pixfmt": "yuv420p",
             "options": ["-preset", "veryfast", "-x265-params", "log-level=error"], "mp4Tag": "hvc1",
             "maxW": 8192, "maxH": 4320},
    "VP80": {"kind": "v", "name": "VP8", "codec": "vp8", "ffmpeg": ["libvpx"], "pixfmt": "yuv420p",
             "options": ["-deadline", "good", "-cpu-used", "4"], "maxW": 16383, "maxH": 16383},
    "VP90": {"kind": "v", "name": "VP9", "codec": "vp9", "ffmpeg": ["libvpx-vp9"], "pixfmt": "yuv420p",
             "options": ["-row-mt", "1", "-cpu-used", "4", "-deadline", "good"], "maxW": 16384, "maxH": 16384},
    "AV01": {"kind": "v", "name": "AV1", "codec": "av1", "ffmpeg": ["libsvtav1", "libaom-av1", "librav1e"],
             "pixfmt": "yuv420p",
             "encoderOptions": {"libsvtav1": ["-preset", "8"], "libaom-av1": ["-cpu-used", "6", "-row-mt", "1"],
                                "librav1e": ["-speed", "10"]},
             "maxW": 8192, "maxH": 4352},
    "MP4V": {"kind": "v", "name": "MPEG-4", "codec": "mpeg4", "ffmpeg": ["mpeg4"], "pixfmt": "yuv420p",
             "maxW": 8192, "maxH": 8192},
    "XVID": {"kind": "v", "name": "Xvid", "codec": "mpeg4", "ffmpeg": ["mpeg4", "libxvid"], "pixfmt": "yuv420p",
             "options": ["-vtag", "XVID"], "maxW": 8192, "maxH": 8192},
    "MPG2": {"kind": "v", "name": "MPEG-2", "codec": "mpeg2video", "ffmpeg": ["mpeg2video"], "pixfmt": "yuv420p",
             "fps": "FPS_MPEG", "ladderFloor": 600, "maxW": 1920, "maxH": 1152},
    "MPG1": {"kind": "v", "name": "MPEG-1", "codec": "mpeg1video", "ffmpeg": ["mpeg1video"], "pixfmt": "yuv420p",
             "fps": "FPS_MPEG1", "maxW": 1920, "maxH": 1152},
    "WMV2": {"kind": "v", "name": "WMV 8", "codec": "wmv2", "ffmpeg": ["wmv2"], "pixfmt": "yuv420p",
             "maxW": 4096, "maxH": 4096},
    "WMV1": {"kind": "v", "name": "WMV 7", "codec": "wmv1", "ffmpeg": ["wmv1"], "pixfmt": "yuv420p",
             "maxW": 4096, "maxH": 4096},
    "FLV1": {"kind": "v", "name": "Sorenson Spark", "codec": "flv1", "ffmpeg": ["flv"], "pixfmt": "yuv420p",
             "maxW": 4096, "maxH": 4096},
    "H263": {"kind": "v", "name": "H.263", "codec": "h263", "ffmpeg": ["h263"], "pixfmt": "yuv420p",
             "sizes": "RES_H263"},
    "DVSD": {"kind": "v", "name": "DV", "codec": "dvvideo", "ffmpeg": ["dvvideo"], "pixfmt": "yuv420p",
             "sizes": "RES_DV", "fps": "FPS_DV", "vbr": "SF", "customVideoBitrate": False},
    "MJPG": {"kind": "v", "name": "Motion JPEG", "codec": "mjpeg", "ffmpeg": ["mjpeg"], "pixfmt": "yuvj420p",
             "vbr": "VBR_MJPG", "maxW": 8192, "maxH": 8192},
    "THEO": {"kind": "v", "name": "Theora", "codec": "theora", "ffmpeg": ["libtheora"], "pixfmt": "yuv420p",
             "maxW": 4096, "maxH": 4096},
    "APCO": {"kind": "v", "name": "ProRes 422 Proxy", "codec": "prores", "ffmpeg": ["prores_ks"],
             "pixfmt": "yuv422p10le", "options": ["-profile:v", "0"], "vbr": "SF", "customVideoBitrate": False,
             "check": 4097},
    "APCS": {"kind": "v", "name": "ProRes 422 LT", "codec": "prores", "ffmpeg": ["prores_ks"],
             "pixfmt": "yuv422p10le", "options": ["-profile:v", "1"], "vbr": "SF", "customVideoBitrate": False,
             "check": 4097},
    "APCN": {"kind": "v", "name": "ProRes 422", "codec": "prores", "ffmpeg": ["prores_ks"],
             "pixfmt": "yuv422p10le", "options": ["-profile:v", "2"], "vbr": "SF", "customVideoBitrate": False,
             "check": 4097},
    "APCH": {"kind": "v", "name": "ProRes 422 HQ", "codec": "prores", "ffmpeg": ["prores_ks"],
             "pixfmt": "yuv422p10le", "options": ["-profile:v", "3"], "vbr": "SF", "customVideoBitrate": False,
             "check": 4097},
    "AP4H": {"kind": "v", "name": "ProRes 4444", "codec": "prores", "ffmpeg": ["prores_ks"],
             "pixfmt": "yuva444p10le", "options": ["-profile:v", "4"], "vbr": "SF", "customVideoBitrate": False,
             "check": 4097},
    "DXLB": {"kind": "v", "minW": 256, "minH": 120, "name": "DNxHR LB", "codec": "dnxhd", "ffmpeg": ["dnxhd"], "pixfmt": "yuv422p",
             "options": ["-profile:v", "dnxhr_lb"], "vbr": "SF", "customVideoBitrate": False, "check": 4098},
    "DXSQ": {"kind": "v", "minW": 256, "minH": 120, "name": "DNxHR SQ", "codec": "dnxhd", "ffmpeg": ["dnxhd"], "pixfmt": "yuv422p",
             "options": ["-profile:v", "dnxhr_sq"], "vbr": "SF", "customVideoBitrate": False, "check": 4098},
    "DXHQ": {"kind": "v", "minW": 256, "minH": 120, "name": "DNxHR HQ", "codec": "dnxhd", "ffmpeg": ["dnxhd"], "pixfmt": "yuv422p",
             "options": ["-profile:v", "dnxhr_hq"], "vbr": "SF", "customVideoBitrate": False, "check": 4098},
    "DXHX": {"kind": "v", "minW": 256, "minH": 120, "name": "DNxHR HQX", "codec": "dnxhd", "ffmpeg": ["dnxhd"], "pixfmt": "yuv422p10le",
             "options": ["-profile:v", "dnxhr_hqx"], "vbr": "SF", "customVideoBitrate": False, "check": 4098},
    "AVDN": {"kind": "v", "name": "DNxHD", "codec": "dnxhd", "ffmpeg": ["dnxhd"], "pixfmt": "yuv422p",
             "sizes": "RES_AVDN", "fps": "FPS_AVDN", "vbr": "VBR_AVDN", "customVideoBitrate": False,
             "check": 4098},
    "FFV1": {"kind": "v", "name": "FFV1", "codec": "ffv1", "ffmpeg": ["ffv1"], "pixfmt": "yuv420p",
             "options": ["-level", "3"], "vbr": "SF", "customVideoBitrate": False},
    "AIC ": {"kind": "v", "name": "Apple Intermediate Codec", "codec": "aic", "ffmpeg": [], "check": 4099},
    # audio
    "AAC ": {"kind": "a", "name": "AAC", "codec": "aac", "ffmpeg": ["aac"], "ch": 6,
             "sr": [8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000],
             "kbps": [32, 48, 64, 96, 128, 160, 192, 224, 256, 320, 384]},
    "MP3 ": {"kind": "a", "name": "MP3", "codec": "mp3", "ffmpeg": ["libmp3lame", "libshine"], "ch": 2,
             "sr": [8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000],
             "kbps": [32, 48, 64, 96, 112, 128, 160, 192, 224, 256, 320]},
    "AC3 ": {"kind": "a", "name": "AC-3", "codec": "ac3", "ffmpeg": ["ac3"], "ch": 6, "sr": [32000, 44100, 48000],
             "kbps": [96, 128, 160, 192, 224, 256, 320, 384, 448, 640], "customAudioBitrate": False},
    "EAAC": {"kind": "a", "name": "E-AC-3", "codec": "eac3", "ffmpeg": ["eac3"], "ch": 6,
             "sr": [32000, 44100, 48000], "kbps": [96, 128, 192, 256, 384, 448, 640], "customAudioBitrate": False},
    "FLAC": {"kind": "a", "name": "FLAC", "codec": "flac", "ffmpeg": ["flac"], "ch": 6, "sr": "SR_LOSSLESS",
             "kbps": None, "options": ["-compression_level", "5"]},
    "ALAC": {"kind": "a", "name": "ALAC", "codec": "alac", "ffmpeg": ["alac"], "ch": 6, "sr": "SR_LOSSLESS",
             "kbps": None},
    "PCM ": {"kind": "a", "name": "PCM 16-bit", "codec": "pcm_s16le", "ffmpeg": ["pcm_s16le"], "ch": 6,
             "sr": "SR_LOSSLESS", "kbps": None,
             "containerEncoders": {"MAIF": "pcm_s16be", "MAU ": "pcm_s16be", "MMOV": "pcm_s16le"}},
    "PC24": {"kind": "a", "name": "PCM 24-bit", "codec": "pcm_s24le", "ffmpeg": ["pcm_s24le"], "ch": 6,
             "sr": "SR_LOSSLESS", "kbps": None, "containerEncoders": {"MAIF": "pcm_s24be"}},
    "OPUS": {"kind": "a", "name": "Opus", "codec": "opus", "ffmpeg": ["libopus"], "ch": 6,
             "sr": [8000, 12000, 16000, 24000, 48000], "kbps": [32, 48, 64, 96, 128, 160, 192, 256, 320]},
    "VORB": {"kind": "a", "name": "Vorbis", "codec": "vorbis", "ffmpeg": ["libvorbis"], "ch": 6,
             "sr": [8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000],
             "kbps": [64, 96, 128, 160, 192, 224, 256, 320]},
    "WMA2": {"kind": "a", "name": "WMA 2", "codec": "wmav2", "ffmpeg": ["wmav2"], "ch": 2,
             "sr": [8000, 11025, 16000, 22050, 32000, 44100, 48000], "kbps": [32, 48, 64, 96, 128, 160, 192]},
    "MP2 ": {"kind": "a", "name": "MP2", "codec": "mp2", "ffmpeg": ["libtwolame", "mp2"], "ch": 2,
             "sr": [16000, 22050, 24000, 32000, 44100, 48000], "kbps": [64, 96, 128, 160, 192, 224, 256, 320, 384]},
    "AMRN": {"kind": "a", "name": "AMR-NB", "codec": "amr_nb", "ffmpeg": ["libopencore_amrnb"], "ch": 1,
             "sr": [8000], "kbps": [5, 7, 10, 12], "customAudioBitrate": False},
}

V_MP4 = ["H264", "HEVC", "MP4V", "AV01", "VP90"]
CONTAINERS = {
    "MMP4": {"muxer": "mp4", "ext": ".mp4", "v": V_MP4, "a": ["AAC ", "MP3 ", "AC3 ", "EAAC", "OPUS", "ALAC"],
             "multiTrack": True},
    "MM4V": {"muxer": "mp4", "ext": ".m4v", "v": ["H264", "HEVC", "MP4V"], "a": ["AAC ", "AC3 ", "EAAC"],
             "multiTrack": True},
    "MMOV": {"muxer": "mov", "ext": ".mov",
             "v": ["H264", "HEVC", "MP4V", "MJPG", "APCO", "APCS", "APCN", "APCH", "AP4H", "DXLB", "DXSQ", "DXHQ",
                   "DXHX", "AIC "],
             "a": ["AAC ", "PCM ", "PC24", "ALAC", "AC3 "], "multiTrack": True},
    "MMKV": {"muxer": "matroska", "ext": ".mkv",
             "v": ["H264", "HEVC", "AV01", "VP90", "VP80", "MP4V", "MPG2", "FFV1"],
             "a": ["AAC ", "AC3 ", "EAAC", "MP3 ", "FLAC", "OPUS", "VORB", "PCM "], "multiTrack": True},
    "MAVI": {"muxer": "avi", "ext": ".avi", "v": ["XVID", "MP4V", "H264", "MJPG"],
             "a": ["MP3 ", "AC3 ", "PCM ", "MP2 "]},
    "MWMV": {"muxer": "asf", "ext": ".wmv", "v": ["WMV2", "WMV1"], "a": ["WMA2", "MP3 "]},
    "MFLV": {"muxer": "flv", "ext": ".flv", "v": ["H264", "FLV1"], "a": ["AAC ", "MP3 "],
             "srByCodec": {"MP3 ": [11025, 22050, 44100]}},
    "MWBM": {"muxer": "webm", "ext": ".webm", "v": ["VP90", "VP80", "AV01"], "a": ["OPUS", "VORB"]},
    "MMPG": {"muxer": "mpeg", "ext": ".mpg", "v": ["MPG2", "MPG1"], "a": ["MP2 ", "AC3 "]},
    "MVOB": {"muxer": "dvd", "ext": ".vob", "v": ["MPG2"], "a": ["AC3 ", "MP2 "], "sr": [48000],
             "sizes": "RES_DVD", "fps": "FPS_DV"},
    "MMTS": {"muxer": "mpegts", "ext": ".ts", "v": ["H264", "HEVC", "MPG2"], "a": ["AAC ", "AC3 ", "MP2 ", "EAAC"],
             "multiTrack": True},
    "M2TS": {"muxer": "mpegts", "ext": ".m2ts", "v": ["H264", "HEVC", "MPG2"],
             "a": ["AAC ", "AC3 ", "MP2 ", "EAAC"], "multiTrack": True, "options": ["-mpegts_m2ts_mode", "1"]},
    "M3GP": {"muxer": "3gp", "ext": ".3gp", "v": ["H263", "H264", "MP4V"], "a": ["AAC ", "AMRN"]},
    "M3G2": {"muxer": "3g2", "ext": ".3g2", "v": ["H263", "H264", "MP4V"], "a": ["AAC ", "AMRN"]},
    "MDV ": {"muxer": "dv", "ext": ".dv", "v": ["DVSD"], "a": ["PCM "], "sr": [48000], "ch": 2},
    "MMXF": {"muxer": "mxf", "ext": ".mxf", "v": ["MPG2", "AVDN", "DXHQ"], "a": ["PCM "], "sr": [48000]},
    "MOGV": {"muxer": "ogg", "ext": ".ogv", "v": ["THEO"], "a": ["VORB"]},
    "MMP3": {"muxer": "mp3", "ext": ".mp3", "v": [], "a": ["MP3 "]},
    "MAAC": {"muxer": "adts", "ext": ".aac", "v": [], "a": ["AAC "]},
    "MM4A": {"muxer": "ipod", "ext": ".m4a", "v": [], "a": ["AAC ", "ALAC"]},
    "MM4R": {"muxer": "ipod", "ext": ".m4r", "v": [], "a": ["AAC "]},
    "MWAV": {"muxer": "wav", "ext": ".wav", "v": [], "a": ["PCM ", "PC24"]},
    "MFLA": {"muxer": "flac", "ext": ".flac", "v": [], "a": ["FLAC"]},
    "MAIF": {"muxer": "aiff", "ext": ".aiff", "v": [], "a": ["PCM ", "PC24"]},
    "MOGG": {"muxer": "ogg", "ext": ".ogg", "v": [], "a": ["VORB"]},
    "MOPU": {"muxer": "opus", "ext": ".opus", "v": [], "a": ["OPUS"]},
    "MWMA": {"muxer": "asf", "ext": ".wma", "v": [], "a": ["WMA2"]},
    "MAC3": {"muxer": "ac3", "ext": ".ac3", "v": [], "a": ["AC3 "]},
    "MMKA": {"muxer": "matroska", "ext": ".mka", "v": [],
             "a": ["FLAC", "AAC ", "AC3 ", "EAAC", "OPUS", "VORB", "MP3 ", "PCM "]},
    "MMP2": {"muxer": "mp2", "ext": ".mp2", "v": [], "a": ["MP2 "]},
    "MAU ": {"muxer": "au", "ext": ".au", "v": [], "a": ["PCM "]},
    "MAMR": {"muxer": "amr", "ext": ".amr", "v": [], "a": ["AMRN"]},
}

LISTS = {
    "RES_GEN": [SF, "320*240", "426*240", "480*360", "640*360", "640*480", "720*480", "720*576", "854*480",
                "1024*576", "1280*720", "1920*1080", "2560*1440", "3840*2160"],
    "RES_H263": ["128*96", "176*144", "352*288", "704*576", "1408*1152"],
    "RES_DV": ["720*576", "720*480"],
    "RES_DVD": ["720*576", "720*480"],
    "RES_AVDN": ["1920*1080", "1280*720"],
    "RES_VR": [SF, "1920*960", "2560*1280", "2880*1440", "3840*1920", "4096*2048"],
    "RES_PRO": [SF, "1280*720", "1920*1080", "2048*1080", "3840*2160", "4096*2160"],
    "RES_VERT": [SF, "720*1280", "1080*1080", "1080*1350", "1080*1920"],
    "FPS_ALL": [SF, "10", "12", "15", "20", "23.976", "24", "25", "29.97", "30", "50", "59.94", "60"],
    "FPS_MPEG": [SF, "23.976", "24", "25", "29.97", "30", "50", "59.94", "60"],
    "FPS_MPEG1": [SF, "23.976", "24", "25", "29.97", "30"],
    "FPS_MOB": [SF, "10", "12", "15", "20", "25", "29.97", "30"],
    "FPS_DV": ["25", "29.97"],
    "FPS_AVDN": ["25", "29.97"],
    "VBR_MJPG": [SF, "10000", "15000", "20000", "30000", "40000", "60000"],
    "VBR_AVDN": ["120000"],
    "SR_LOSSLESS": [8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000],
    "CH_ALL": [SF, "1", "2", "6"],
    "CH_STEREO": [SF, "1", "2"],
}

LADDER = [
    [288, [128, 192, 256, 384, 512, 768]],
    [400, [400, 600, 800, 1000, 1200, 1500]],
    [540, [800, 1000, 1200, 1500, 2000, 2500, 3000, 4000]],
    [600, [1000, 1500, 2000, 2500, 3000, 4000, 5000, 6000, 8000]],
    [800, [1500, 2000, 2500, 3000, 4000, 5000, 6000, 7500, 10000]],
    [1100, [3000, 4000, 5000, 6000, 8000, 10000, 12000, 15000, 20000]],
    [1500, [8000, 10000, 12000, 16000, 20000, 24000, 30000]],
    [0, [10000, 12000, 16000, 20000, 25000, 35000, 40000, 45000, 60000]],
]

SAS_AUTO = ["res", "fps", "vbr", "sr", "ch", "abr"]


def key(text):
    return re.sub(r"[^A-Za-z0-9]+", "", text.replace("+", "Plus"))


def name_key(text):
    """The hardware name of a title: blanks removed, ',' to '-', lower case."""
    return text.replace(" ", "").replace(",", "-").lower()


def vpart(enc, w, h, fps, kbps, profile=0, level=0):
    return {"enc": enc, "w": w, "h": h, "fps": fps, "kbps": kbps, "profile": profile, "level": level}


def apart(enc, kbps, sr, ch):
    return {"enc": enc, "sr": sr, "ch": ch, "kbps": kbps}


PROFILE = {"Baseline": 66, "Main": 77, "High": 100}


def pl(text):
    """'High 4.1' -> (100, 41)."""
    name, lvl = text.split()
    return PROFILE[name], int(round(float(lvl) * 10))


categories = []


def category(cid, title, pix=None):
    cat = {"cID": cid, "title": title, "pixID": "Cat_" + key(pix or title), "children": []}
    categories.append(cat)
    return cat


def sub(parent, cid, title, formal=None, **defaults):
    s = {"cID": cid, "title": title, "pixID": "Cat_" + key(title), "formats": []}
    if defaults:
        s["defaults"] = defaults
    if formal is not None:
        s["defaults"] = dict(s.get("defaults", {}), formalTitle=formal)
    parent["children"].append(s)
    return s


def fmt(s, fid, title, **kw):
    f = {"id": fid, "title": title, "pixID": "Fmt_" + key(kw.pop("pix", None) or title)}
    f.update(kw)
    s["formats"].append(f)
    return f


# ---- Video (7)
video = category(7, "Video")
A_DEF = apart("AAC ", 160, 48000, 2)


def sas(enc="H264", a=None, **kw):
    return dict(sameAsSource=1, v=vpart(enc, 1920, 1080, 30, 0), a=a or A_DEF, auto=SAS_AUTO, **kw)


def fixedv(enc, w, h, kbps, plevel=None, a=None, auto=None, fps=30, **kw):
    p, l = pl(plevel) if plevel else (0, 0)
    return dict(v=vpart(enc, w, h, fps, kbps, p, l), a=a or A_DEF, auto=auto if auto is not None else ["fps"], **kw)


mp4 = sub(video, 701, "MP4", "MP4", container="MMP4", venc=["H264", "HEVC", "MP4V", "AV01"],
          aenc=["AAC ", "MP3 ", "AC3 ", "EAAC"], hasH264ProfileLevel=True)
fmt(mp4, 47, "MP4", **sas())
fmt(mp4, 48, "4K Video", pix="MP4_4K", open4K=True, **fixedv("H264", 3840, 2160, 35000, "High 5.1"))
fmt(mp4, 49, "HD 1080P", pix="MP4_1080", **fixedv("H264", 1920, 1080, 8000, "High 4.1"))
fmt(mp4, 50, "HD 720P", pix="MP4_720", **fixedv("H264", 1280, 720, 5000, "High 3.1"))
fmt(mp4, 51, "SD 480P", pix="MP4_480", **fixedv("H264", 854, 480, 2000, "Main 3.0"))
fmt(mp4, 52, "SD 360P", pix="MP4_360", **fixedv("H264", 640, 360, 1000, "Main 3.0"))

hevc = sub(video, 702, "HEVC MP4", "HEVC MP4", container="MMP4", venc=["HEVC", "H264"],
           aenc=["AAC ", "AC3 ", "EAAC"], hasH264ProfileLevel=True)
fmt(hevc, 54, "HEVC MP4", **sas("HEVC"))
fmt(hevc, 55, "4K Video", pix="HEVC_4K", open4K=True, **fixedv("HEVC", 3840, 2160, 16000))
fmt(hevc, 56, "HD 1080P", pix="HEVC_1080", **fixedv("HEVC", 1920, 1080, 5000))
fmt(hevc, 57, "HD 720P", pix="HEVC_720", **fixedv("HEVC", 1280, 720, 3000))

mov = sub(video, 703, "MOV", "MOV", container="MMOV", venc=["H264", "HEVC", "MP4V", "MJPG"],
          aenc=["AAC ", "PCM ", "PC24", "ALAC"], hasH264ProfileLevel=True)
fmt(mov, 60, "MOV", **sas())
fmt(mov, 61, "4K Video", pix="MOV_4K", open4K=True, **fixedv("H264", 3840, 2160, 35000, "High 5.1"))
fmt(mov, 62, "HD 1080P", pix="MOV_1080", **fixedv("H264", 1920, 1080, 8000, "High 4.1"))
fmt(mov, 63, "HD 720P", pix="MOV_720", **fixedv("H264", 1280, 720, 5000, "High 3.1"))
fmt(mov, 64, "SD 480P", pix="MOV_480", **fixedv("H264", 854, 480, 2000, "Main 3.0"))

mkv = sub(video, 704, "MKV", "MKV", container="MMKV", venc=["H264", "HEVC", "AV01", "VP90", "MP4V", "MPG2"],
          aenc=["AAC ", "AC3 ", "EAAC", "MP3 ", "FLAC", "OPUS", "VORB"], hasH264ProfileLevel=True)
fmt(mkv, 65, "MKV", **sas())
fmt(mkv, 66, "4K Video", pix="MKV_4K", open4K=True, venc=["HEVC", "H264", "AV01", "VP90", "MP4V", "MPG2"],
    **fixedv("HEVC", 3840, 2160, 16000))
fmt(mkv, 67, "HD 1080P", pix="MKV_1080", **fixedv("H264", 1920, 1080, 8000, "High 4.1"))
fmt(mkv, 68, "HD 720P", pix="MKV_720", **fixedv("H264", 1280, 720, 5000, "High 3.1"))
fmt(mkv, 69, "SD 480P", pix="MKV_480", **fixedv("H264", 854, 480, 2000, "Main 3.0"))

A_AVI = apart("MP3 ", 192, 44100, 2)
avi = sub(video, 705, "AVI", "AVI", container="MAVI", venc=["XVID", "MP4V", "H264", "MJPG"],
          aenc=["MP3 ", "AC3 ", "PCM ", "MP2 "], hasH264ProfileLevel=True)
fmt(avi, 71, "AVI", **sas("XVID", A_AVI))
fmt(avi, 72, "HD 1080P", pix="AVI_1080", **fixedv("XVID", 1920, 1080, 10000, a=A_AVI))
fmt(avi, 73, "HD 720P", pix="AVI_720", **fixedv("XVID", 1280, 720, 5000, a=A_AVI))
fmt(avi, 74, "SD 480P", pix="AVI_480", **fixedv("XVID", 854, 480, 2500, a=A_AVI))
fmt(avi, 75, "SD 360P", pix="AVI_360", **fixedv("XVID", 640, 360, 1200, a=A_AVI))

A_WMV = apart("WMA2", 160, 44100, 2)
wmv = sub(video, 706, "WMV", "WMV", container="MWMV", venc=["WMV2", "WMV1"], aenc=["WMA2", "MP3 "])
fmt(wmv, 76, "WMV", **sas("WMV2", A_WMV))
fmt(wmv, 77, "HD 1080P", pix="WMV_1080", **fixedv("WMV2", 1920, 1080, 10000, a=A_WMV))
fmt(wmv, 78, "HD 720P", pix="WMV_720", **fixedv("WMV2", 1280, 720, 6000, a=A_WMV))
fmt(wmv, 79, "SD 480P", pix="WMV_480", **fixedv("WMV2", 854, 480, 2500, a=A_WMV))

m4v = sub(video, 707, "M4V", "M4V", container="MM4V", venc=["H264", "HEVC", "MP4V"],
          aenc=["AAC ", "AC3 ", "EAAC"], hasH264ProfileLevel=True)
fmt(m4v, 80, "M4V", **sas())
fmt(m4v, 81, "HD 1080P", pix="M4V_1080", **fixedv("H264", 1920, 1080, 8000, "High 4.1"))
fmt(m4v, 82, "HD 720P", pix="M4V_720", **fixedv("H264", 1280, 720, 5000, "High 3.1"))
fmt(m4v, 83, "SD 480P", pix="M4V_480", **fixedv("H264", 854, 480, 2000, "Main 3.0"))

flv = sub(video, 708, "FLV", "FLV", container="MFLV", venc=["H264", "FLV1"], aenc=["AAC ", "MP3 "],
          hasH264ProfileLevel=True)
fmt(flv, 84, "FLV", **sas())
fmt(flv, 85, "HD 720P", pix="FLV_720", **fixedv("H264", 1280, 720, 4000, "High 3.1"))
fmt(flv, 86, "SD 480P", pix="FLV_480", venc=["FLV1", "H264"], aenc=["MP3 ", "AAC "],
    **fixedv("FLV1", 854, 480, 2000, a=apart("MP3 ", 128, 44100, 2)))
fmt(flv, 87, "SD 360P", pix="FLV_360", venc=["FLV1", "H264"], aenc=["MP3 ", "AAC "],
    **fixedv("FLV1", 640, 360, 1000, a=apart("MP3 ", 96, 44100, 2)))

A_WEBM = apart("OPUS", 128, 48000, 2)
webm = sub(video, 709, "WebM", "WebM", container="MWBM", venc=["VP90", "VP80", "AV01"], aenc=["OPUS", "VORB"])
fmt(webm, 88, "WebM", **sas("VP90", A_WEBM))
fmt(webm, 89, "4K Video", pix="WebM_4K", open4K=True, **fixedv("VP90", 3840, 2160, 16000, a=A_WEBM))
fmt(webm, 90, "HD 1080P", pix="WebM_1080", **fixedv("VP90", 1920, 1080, 5000, a=A_WEBM))
fmt(webm, 91, "HD 720P", pix="WebM_720", **fixedv("VP90", 1280, 720, 3000, a=A_WEBM))
fmt(webm, 92, "SD 480P", pix="WebM_480", venc=["VP80", "VP90", "AV01"], aenc=["VORB", "OPUS"],
    **fixedv("VP80", 854, 480, 1500, a=apart("VORB", 128, 48000, 2)))
fmt(webm, 93, "AV1 1080P", pix="WebM_AV1", venc=["AV01", "VP90", "VP80"], **fixedv("AV01", 1920, 1080, 3000, a=A_WEBM))

A_MPG = apart("MP2 ", 224, 48000, 2)
mpg = sub(video, 710, "MPG", "MPG", container="MMPG", venc=["MPG2", "MPG1"], aenc=["MP2 ", "AC3 "],
          lists={"FrameRate": "FPS_MPEG"})
fmt(mpg, 94, "MPG", **sas("MPG2", A_MPG))
fmt(mpg, 95, "HD 1080P", pix="MPG_1080", **fixedv("MPG2", 1920, 1080, 15000, a=A_MPG))
fmt(mpg, 96, "SD 480P", pix="MPG_480", **fixedv("MPG2", 720, 480, 6000, a=A_MPG))
fmt(mpg, 97, "MPEG-1 VCD", pix="MPG_VCD", venc=["MPG1"], aenc=["MP2 "], fixed=True,
    **fixedv("MPG1", 352, 288, 1150, a=apart("MP2 ", 224, 44100, 2), auto=[], fps=25))

vob = sub(video, 711, "VOB", "VOB", container="MVOB", venc=["MPG2"], aenc=["AC3 ", "MP2 "], scaleMode="pad",
          custom={"resolution": False, "frameRate": False})
A_VOB = apart("AC3 ", 192, 48000, 2)
fmt(vob, 98, "DVD PAL", pix="VOB_PAL", **fixedv("MPG2", 720, 576, 6000, a=A_VOB, auto=[], fps=25))
fmt(vob, 99, "DVD NTSC", pix="VOB_NTSC", **fixedv("MPG2", 720, 480, 6000, a=A_VOB, auto=[], fps=29.97))

ts = sub(video, 712, "TS", "TS", container="MMTS", venc=["H264", "HEVC", "MPG2"],
         aenc=["AAC ", "AC3 ", "MP2 ", "EAAC"], hasH264ProfileLevel=True)
fmt(ts, 100, "TS", **sas())
fmt(ts, 101, "HD 1080P", pix="TS_1080", **fixedv("H264", 1920, 1080, 8000, "High 4.1"))
fmt(ts, 102, "HD 720P", pix="TS_720", **fixedv("H264", 1280, 720, 5000, "High 3.1"))
fmt(ts, 103, "AVCHD M2TS", pix="TS_AVCHD", container="M2TS", aenc=["AC3 ", "AAC ", "MP2 ", "EAAC"],
    **fixedv("H264", 1920, 1080, 15000, "High 4.1", a=apart("AC3 ", 256, 48000, 2)))

gp = sub(video, 713, "3GP", "3GP", container="M3GP", venc=["H263", "H264", "MP4V"], aenc=["AAC "],
         hasH264ProfileLevel=True, lists={"FrameRate": "FPS_MOB"}, maxFps=30)
fmt(gp, 104, "3GP 176x144", **fixedv("H263", 176, 144, 128, a=apart("AAC ", 32, 22050, 1), auto=[], fps=15))
fmt(gp, 105, "3GP 352x288", **fixedv("H263", 352, 288, 384, a=apart("AAC ", 64, 44100, 2), auto=[], fps=15))
fmt(gp, 106, "3GP 640x360", venc=["H264", "H263", "MP4V"],
    **fixedv("H264", 640, 360, 800, "Baseline 3.0", a=apart("AAC ", 96, 44100, 2), auto=[], fps=30))
g2 = sub(video, 714, "3G2", "3G2", container="M3G2", venc=["H263", "MP4V"], aenc=["AAC "],
         lists={"FrameRate": "FPS_MOB"}, maxFps=30)
fmt(g2, 107, "3G2 176x144", **fixedv("H263", 176, 144, 128, a=apart("AAC ", 32, 22050, 1), auto=[], fps=15))
fmt(g2, 108, "3G2 352x288", **fixedv("H263", 352, 288, 384, a=apart("AAC ", 64, 44100, 2), auto=[], fps=15))

A_PCM48 = apart("PCM ", 1536, 48000, 2)
dv = sub(video, 715, "DV", "DV", container="MDV ", venc=["DVSD"], aenc=["PCM "], B=64e6, fixed=True)
fmt(dv, 109, "DV PAL", **fixedv("DVSD", 720, 576, 25000, a=A_PCM48, auto=[], fps=25))
fmt(dv, 110, "DV NTSC", encoderOptions=["-pix_fmt", "yuv411p"],
    **fixedv("DVSD", 720, 480, 25000, a=A_PCM48, auto=[], fps=29.97))

mxf = sub(video, 716, "MXF", "MXF", container="MMXF", aenc=["PCM "], fixed=True)
fmt(mxf, 111, "MXF MPEG-2 HD", venc=["MPG2"], encoderOptions=["-pix_fmt", "yuv422p"],
    **fixedv("MPG2", 1920, 1080, 50000, a=A_PCM48, auto=[], fps=25))
fmt(mxf, 112, "MXF DNxHD", venc=["AVDN"], B=53e6, **fixedv("AVDN", 1920, 1080, 120000, a=A_PCM48, auto=[], fps=25))

ogv = sub(video, 717, "OGV", "OGV", container="MOGV", venc=["THEO"], aenc=["VORB"])
fmt(ogv, 113, "OGV", **sas("THEO", apart("VORB", 160, 48000, 2)))

# ---- Audio (8)
audio = category(8, "Audio")
NOV = {"v": None}
AUTO_A = ["sr", "ch", "abr"]


def asas(enc, sr=48000):
    return dict(sameAsSource=1, a=apart(enc, 0, sr, 2), auto=AUTO_A, **NOV)


def afix(enc, kbps, sr, ch=2):
    return dict(a=apart(enc, kbps, sr, ch), auto=[], fixed=True, **NOV)


def alossless(enc, sr=48000):
    return dict(lossless=1, a=apart(enc, 0, sr, 2), auto=AUTO_A, **NOV)


def quality_rows(s, first, enc, rows, sas_sr=None):
    fid = first
    if sas_sr is not None:
        fmt(s, fid, "Same as Source", pix=s["title"] + "_SaS", **asas(enc, sas_sr))
        fid += 1
    for title, kbps, sr in rows:
        fmt(s, fid, title, pix=s["title"] + "_" + title.split()[0], **afix(enc, kbps, sr))
        fid += 1


s = sub(audio, 801, "MP3", "MP3", container="MMP3", aenc=["MP3 "])
quality_rows(s, 200, "MP3 ", [("High Quality", 320, 44100), ("Standard Quality", 192, 44100),
                              ("Low Quality", 128, 44100)], 44100)
s = sub(audio, 802, "AAC", "AAC", container="MAAC", aenc=["AAC "])
quality_rows(s, 204, "AAC ", [("High Quality", 256, 48000), ("Standard Quality", 160, 44100),
                              ("Low Quality", 96, 44100)], 48000)
s = sub(audio, 803, "M4A", "M4A", container="MM4A", aenc=["AAC ", "ALAC"])
quality_rows(s, 208, "AAC ", [("High Quality", 256, 48000), ("Standard Quality", 160, 44100),
                              ("Low Quality", 96, 44100)], 48000)
s = sub(audio, 804, "WAV", "WAV", container="MWAV", aenc=["PCM ", "PC24"])
fmt(s, 212, "WAV", **alossless("PCM "))
s = sub(audio, 805, "FLAC", "FLAC", container="MFLA", aenc=["FLAC"])
fmt(s, 213, "FLAC", **alossless("FLAC"))
s = sub(audio, 806, "AIFF", "AIFF", container="MAIF", aenc=["PCM ", "PC24"])
fmt(s, 214, "AIFF", **alossless("PCM "))
s = sub(audio, 807, "ALAC", "ALAC", container="MM4A", aenc=["ALAC"])
fmt(s, 215, "ALAC", **alossless("ALAC"))
s = sub(audio, 808, "OGG", "OGG", container="MOGG", aenc=["VORB"])
quality_rows(s, 216, "VORB", [("High Quality", 256, 48000), ("Standard Quality", 160, 48000),
                              ("Low Quality", 96, 48000)], 48000)
s = sub(audio, 809, "OPUS", "OPUS", container="MOPU", aenc=["OPUS"])
quality_rows(s, 220, "OPUS", [("High Quality", 192, 48000), ("Standard Quality", 128, 48000),
                              ("Low Quality", 64, 48000)])
s = sub(audio, 810, "WMA", "WMA", container="MWMA", aenc=["WMA2"])
quality_rows(s, 223, "WMA2", [("High Quality", 192, 44100), ("Standard Quality", 128, 44100),
                              ("Low Quality", 64, 44100)], 44100)
s = sub(audio, 811, "AC3", "AC3", container="MAC3", aenc=["AC3 "])
fmt(s, 227, "Same as Source", pix="AC3_SaS", **asas("AC3 "))
fmt(s, 228, "5.1 Surround", pix="AC3_51", **afix("AC3 ", 448, 48000, 6))
fmt(s, 229, "Stereo", pix="AC3_Stereo", **afix("AC3 ", 192, 48000, 2))
s = sub(audio, 812, "MKA", "MKA", container="MMKA", aenc=["FLAC", "AAC ", "AC3 ", "OPUS", "VORB", "MP3 "])
fmt(s, 230, "Same as Source", pix="MKA_SaS", **asas("FLAC"))
fmt(s, 231, "AAC 160", pix="MKA_AAC", aenc=["AAC ", "FLAC", "AC3 ", "OPUS", "VORB", "MP3 "],
    **afix("AAC ", 160, 48000))
s = sub(audio, 813, "MP2", "MP2", container="MMP2", aenc=["MP2 "])
quality_rows(s, 232, "MP2 ", [("High Quality", 384, 48000), ("Standard Quality", 224, 48000),
                              ("Low Quality", 128, 44100)])
s = sub(audio, 814, "AU", "AU", container="MAU ", aenc=["PCM "])
fmt(s, 235, "AU", **alossless("PCM "))
s = sub(audio, 815, "M4R", "M4R", container="MM4R", aenc=["AAC "])
fmt(s, 236, "iPhone Ringtone", pix="M4R", **afix("AAC ", 256, 44100))
s = sub(audio, 816, "AMR", "AMR", container="MAMR", aenc=["AMRN"])
fmt(s, 237, "AMR-NB", pix="AMR", **afix("AMRN", 12, 8000, 1))

# ---- Hardware profiles
PROFILES = {
    "U4": dict(w=3840, h=2160, maxFps=60, venc=["HEVC", "H264"], enc="HEVC", pl=None, kbps=20000,
               a=apart("AAC ", 160, 48000, 2), cap=[3840, 2160], open4K=True),
    "F6K": dict(w=1920, h=1080, maxFps=60, venc=["H264", "HEVC"], enc="H264", pl="High 4.2", kbps=10000,
                a=apart("AAC ", 160, 48000, 2), cap=[3840, 2160], open4K=True),
    "F6": dict(w=1920, h=1080, maxFps=60, venc=["H264"], enc="H264", pl="High 4.2", kbps=10000,
               a=apart("AAC ", 160, 48000, 2), cap=[1920, 1080]),
    "F3": dict(w=1920, h=1080, maxFps=30, venc=["H264"], enc="H264", pl="High 4.0", kbps=8000,
               a=apart("AAC ", 160, 48000, 2), cap=[1920, 1080]),
    "H3": dict(w=1280, h=720, maxFps=30, venc=["H264"], enc="H264", pl="Main 3.1", kbps=4000,
               a=apart("AAC ", 128, 48000, 2), cap=[1280, 720]),
    "Q5": dict(w=1024, h=576, maxFps=30, venc=["H264"], enc="H264", pl="Main 3.1", kbps=2500,
               a=apart("AAC ", 128, 48000, 2), cap=[1024, 576]),
    "S3": dict(w=854, h=480, maxFps=30, venc=["H264"], enc="H264", pl="Main 3.0", kbps=2000,
               a=apart("AAC ", 128, 44100, 2), cap=[854, 480]),
    "B3": dict(w=640, h=480, maxFps=30, venc=["H264"], enc="H264", pl="Baseline 3.0", kbps=1500,
               a=apart("AAC ", 128, 44100, 2), cap=[854, 480]),
}


def device(s, fid, title, profile, aenc=("AAC ",), plevel=None, maxFps=None, container=None, lists=None, **extra):
    p = PROFILES[profile]
    pr, lv = pl(plevel or p["pl"]) if (plevel or p["pl"]) else (0, 0)
    if p["enc"] == "HEVC":
        pr, lv = 0, 0
    aenc = list(aenc)
    kw = dict(venc=list(p["venc"]), aenc=aenc, v=vpart(p["enc"], p["w"], p["h"], 30, p["kbps"], pr, lv),
              a=p["a"], auto=["fps"], maxFps=maxFps or p["maxFps"], resCap=p["cap"], scaleMode="fit",
              hasH264ProfileLevel=True,
              lists=lists or {"Channel": "CH_ALL" if ("AC3 " in aenc or "EAAC" in aenc) else "CH_STEREO"})
    if p.get("open4K"):
        kw["open4K"] = True
    if container:
        kw["container"] = container
    kw.update(extra)
    return fmt(s, fid, title, **kw)


hw = category(1, "Device")
APPLE = dict(container="MM4V")
s = sub(hw, 101, "iPhone", **APPLE)
for fid, title, prof in [(300, "iPhone 16 Series", "F6K"), (301, "iPhone 15 Series", "F6K"),
                         (302, "iPhone 14 Series", "F6K"), (303, "iPhone 13 Series", "F6K"),
                         (304, "iPhone 12 Series", "F6K"), (305, "iPhone 11 Series", "F6"),
                         (306, "iPhone XS, XS Max, XR", "F6"), (307, "iPhone X", "F6"),
                         (308, "iPhone 8, 8 Plus", "F6"), (309, "iPhone SE", "F6"), (310, "iPhone 7, 7 Plus", "F6"),
                         (311, "iPhone 6s, 6s Plus", "F6"), (312, "iPhone 6, 6 Plus", "F6"),
                         (313, "iPhone 5s, 5c, 5", "F3"), (314, "iPhone 4S", "F3"), (315, "iPhone 4", "H3"),
                         (316, "iPhone 3GS", "B3")]:
    device(s, fid, title, prof)
s = sub(hw, 102, "iPad", **APPLE)
for fid, title, prof in [(320, "iPad Pro", "F6K"), (321, "iPad Air", "F6K"), (322, "iPad mini", "F6K"),
                         (323, "iPad", "F6"), (324, "iPad 2", "H3")]:
    device(s, fid, title, prof)
s = sub(hw, 103, "iPod", **APPLE)
for fid, title, prof in [(330, "iPod touch", "F3"), (331, "iPod nano", "B3"), (332, "iPod classic", "B3")]:
    device(s, fid, title, prof)
s = sub(hw, 104, "Samsung", container="MMP4")
for fid, title, prof in [(340, "Galaxy S24 Series", "F6K"), (341, "Galaxy S23 Series", "F6K"),
                         (342, "Galaxy S22 Series", "F6K"), (343, "Galaxy Note 20", "F6K"),
                         (344, "Galaxy A Series", "F3"), (345, "Galaxy Tab S9", "F6K"), (346, "Galaxy Tab A", "F3")]:
    device(s, fid, title, prof, plevel="Main 4.0" if prof == "F3" else None)
s = sub(hw, 105, "Google", container="MMP4")
for fid, title, prof in [(350, "Pixel 8, 8 Pro", "F6K"), (351, "Pixel 7, 7 Pro", "F6K"),
                         (352, "Pixel 6, 6 Pro", "F6K"), (353, "Pixel Tablet", "F6K")]:
    device(s, fid, title, prof)
s = sub(hw, 106, "Huawei", container="MMP4")
for fid, title, prof in [(360, "Huawei Mate 60", "F6K"), (361, "Huawei P Series", "F6"),
                         (362, "Huawei MatePad", "F3")]:
    device(s, fid, title, prof, plevel="Main 4.0" if prof == "F3" else None)
s = sub(hw, 107, "Xiaomi", container="MMP4")
for fid, title, prof in [(370, "Xiaomi 14", "F6K"), (371, "Redmi Note", "F3"), (372, "Xiaomi Pad", "F3")]:
    device(s, fid, title, prof, plevel="Main 4.0" if prof == "F3" else None)
s = sub(hw, 108, "OnePlus", container="MMP4")
device(s, 380, "OnePlus 12", "F6K")
device(s, 381, "OnePlus Nord", "F3", plevel="Main 4.0")
s = sub(hw, 109, "Sony", container="MMP4")
device(s, 390, "Xperia 1", "F6K")
device(s, 391, "Xperia 10", "F3", plevel="Main 4.0")
s = sub(hw, 110, "Android", container="MMP4")
device(s, 400, "Android Phone 1080P", "F3", plevel="Main 4.0")
device(s, 401, "Android Phone 720P", "H3")
device(s, 402, "Android Tablet", "F3", plevel="Main 4.0")
device(s, 403, "Android 576P", "Q5", maxFps=25)
device(s, 404, "Android 480P", "S3")
s = sub(hw, 111, "Amazon Fire", container="MMP4")
device(s, 410, "Fire HD 10", "F3")
device(s, 411, "Fire HD 8", "H3")
device(s, 412, "Fire 7", "Q5")

# ---- HD & TV (2)
hd = category(2, "HD & TV", "HDTV")
s = sub(hd, 201, "HD Video", scaleMode="fit")


def hdv(s, fid, title, container, enc, kbps, a, venc, aenc, plevel=None, w=1920, h=1080, **extra):
    p, l = pl(plevel) if plevel else (0, 0)
    return fmt(s, fid, title, container=container, venc=venc, aenc=aenc, v=vpart(enc, w, h, 30, kbps, p, l), a=a,
               auto=["fps"], hasH264ProfileLevel="H264" in venc, **extra)


A_AC3_6 = apart("AC3 ", 448, 48000, 6)
hdv(s, 500, "HD MP4", "MMP4", "H264", 8000, A_DEF, ["H264", "HEVC"], ["AAC ", "AC3 "], "High 4.1")
hdv(s, 501, "HD MOV", "MMOV", "H264", 8000, A_DEF, ["H264", "HEVC"], ["AAC ", "PCM "], "High 4.1")
hdv(s, 502, "HD MKV", "MMKV", "H264", 8000, A_AC3_6, ["H264", "HEVC"], ["AC3 ", "AAC "], "High 4.1")
hdv(s, 503, "HD AVI", "MAVI", "H264", 8000, A_AC3_6, ["H264", "XVID"], ["AC3 ", "MP3 "], "High 4.1")
hdv(s, 504, "HD WMV", "MWMV", "WMV2", 10000, apart("WMA2", 192, 44100, 2), ["WMV2"], ["WMA2"])
hdv(s, 505, "HD TS", "MMTS", "H264", 8000, A_AC3_6, ["H264", "HEVC"], ["AC3 ", "AAC "], "High 4.1")
hdv(s, 506, "HD M4V", "MM4V", "H264", 8000, A_DEF, ["H264", "HEVC"], ["AAC ", "AC3 "], "High 4.1")
hdv(s, 507, "HD WebM", "MWBM", "VP90", 5000, apart("OPUS", 160, 48000, 2), ["VP90", "VP80"], ["OPUS", "VORB"])
hdv(s, 508, "HD MPEG-2", "MMPG", "MPG2", 15000, apart("MP2 ", 256, 48000, 2), ["MPG2"], ["MP2 ", "AC3 "])
s = sub(hd, 202, "4K Video", scaleMode="fit", open4K=True)
W4 = dict(w=3840, h=2160)
hdv(s, 510, "4K MP4", "MMP4", "H264", 35000, A_DEF, ["H264", "HEVC"], ["AAC ", "AC3 "], "High 5.1", **W4)
hdv(s, 511, "4K HEVC MP4", "MMP4", "HEVC", 16000, A_DEF, ["HEVC", "H264"], ["AAC ", "AC3 "], **W4)
hdv(s, 512, "4K MKV", "MMKV", "HEVC", 16000, A_AC3_6, ["HEVC", "H264"], ["AC3 ", "AAC "], **W4)
hdv(s, 513, "4K MOV", "MMOV", "H264", 35000, A_DEF, ["H264", "HEVC"], ["AAC ", "PCM "], "High 5.1", **W4)
hdv(s, 514, "4K WebM", "MWBM", "VP90", 16000, apart("OPUS", 160, 48000, 2), ["VP90"], ["OPUS"], **W4)
hdv(s, 515, "4K AV1 MKV", "MMKV", "AV01", 12000, apart("OPUS", 160, 48000, 2), ["AV01", "HEVC"], ["OPUS", "AAC "],
    **W4)

TV_A = ("AAC ", "AC3 ", "EAAC")
s = sub(hd, 203, "Apple TV", container="MM4V")
device(s, 520, "Apple TV", "H3", aenc=TV_A, plevel="Main 3.1", maxFps=24,
       v=vpart("H264", 1280, 720, 24, 5000, 77, 31))
device(s, 521, "Apple TV 2", "H3", aenc=TV_A, plevel="Main 3.1", v=vpart("H264", 1280, 720, 30, 5000, 77, 31))
device(s, 522, "The New Apple TV", "F3", aenc=TV_A, plevel="High 4.0")
device(s, 523, "Apple TV HD", "F6", aenc=TV_A)
device(s, 524, "Apple TV 4K", "U4", aenc=TV_A)
s = sub(hd, 204, "Smart TV", container="MMP4")
for fid, title, prof in [(530, "Samsung TV", "F6"), (531, "Samsung 4K TV", "U4"), (532, "LG TV", "F6"),
                         (533, "LG 4K TV", "U4"), (534, "Sony TV", "F6"), (535, "Sony 4K TV", "U4"),
                         (536, "Android TV", "F6")]:
    device(s, fid, title, prof, aenc=TV_A)
s = sub(hd, 205, "Streaming Player", container="MMP4")
for fid, title, prof, plv in [(540, "Chromecast", "F3", "High 4.1"), (541, "Chromecast with Google TV", "U4", None),
                              (542, "Roku", "F3", None), (543, "Roku 4K", "U4", None),
                              (544, "Fire TV Stick", "F3", "High 4.1"), (545, "Fire TV Stick 4K", "U4", None)]:
    device(s, fid, title, prof, aenc=TV_A, plevel=plv)
s = sub(hd, 206, "Game Console", container="MMP4")
GA = ("AAC ", "AC3 ")
device(s, 550, "PlayStation 5", "U4", aenc=GA)
device(s, 551, "PlayStation 4", "F6", aenc=GA)
device(s, 552, "PlayStation 3", "F3", aenc=GA, plevel="High 4.1")
device(s, 553, "PS Vita", "Q5", v=vpart("H264", 960, 544, 30, 2500, 77, 31), a=apart("AAC ", 128, 48000, 2),
       resCap=[960, 544], lists={"Resolution": [SF, "480*272", "640*360", "720*408", "960*544"],
                                 "Channel": "CH_STEREO"})
device(s, 554, "PSP", "Q5", v=vpart("H264", 480, 272, 30, 768, 77, 30), a=apart("AAC ", 128, 48000, 2),
       resCap=[480, 272], lists={"Resolution": [SF, "320*240", "480*272"], "Channel": "CH_STEREO"})
device(s, 555, "Xbox Series X, S", "U4", aenc=GA)
device(s, 556, "Xbox One", "F6", aenc=GA)
device(s, 557, "Xbox 360", "F3", aenc=GA, plevel="High 4.1")

# ---- Web (5)
web = category(5, "Web")


def webf(s, fid, title, w, h, kbps, akbps, sr=48000, maxFps=60, lists=None, **extra):
    return fmt(s, fid, title, container="MMP4", venc=["H264", "HEVC"], aenc=["AAC "],
               v=vpart("H264", w, h, 30, kbps, 100, 0), a=apart("AAC ", akbps, sr, 2), auto=["fps"], maxFps=maxFps,
               formalCategoryid=5, hasH264ProfileLevel=True, scaleMode="fit",
               lists=lists or {"Channel": "CH_STEREO"}, **extra)


for cid, site, rows in [
    (501, "YouTube", [(600, "4K 2160P", 3840, 2160, 40000, 320, True), (601, "2K 1440P", 2560, 1440, 16000, 320, True),
                      (602, "HD 1080P", 1920, 1080, 8000, 320, False), (603, "HD 720P", 1280, 720, 5000, 192, False),
                      (604, "SD 480P", 854, 480, 2500, 192, False), (605, "SD 360P", 640, 360, 1000, 128, False)]),
    (502, "Facebook", [(610, "HD 1080P", 1920, 1080, 6000, 128, False), (611, "HD 720P", 1280, 720, 4000, 128, False),
                       (612, "SD 480P", 854, 480, 2000, 128, False)]),
    (503, "Vimeo", [(620, "4K 2160P", 3840, 2160, 40000, 320, True), (621, "HD 1080P", 1920, 1080, 12000, 320, False),
                    (622, "HD 720P", 1280, 720, 6000, 320, False)]),
    (506, "Twitter", [(650, "HD 1080P", 1920, 1080, 6000, 128, False), (651, "HD 720P", 1280, 720, 5000, 128, False)]),
]:
    s = sub(web, cid, site, site)
    for fid, title, w, h, kbps, akbps, k4 in rows:
        extra = {"open4K": True} if k4 else {}
        webf(s, fid, title, w, h, kbps, akbps, pix=site + "_" + title.split()[-1], **extra)
VERT = {"Resolution": "RES_VERT", "Channel": "CH_STEREO"}
s = sub(web, 504, "Instagram", "Instagram")
webf(s, 630, "Reels 1080x1920", 1080, 1920, 5000, 128, sr=44100, maxFps=30, lists=VERT, resCap=[1080, 1920])
webf(s, 631, "Feed 1080x1080", 1080, 1080, 4000, 128, sr=44100, maxFps=30, lists=VERT, resCap=[1080, 1920])
s = sub(web, 505, "TikTok", "TikTok")
webf(s, 640, "HD 1080x1920", 1080, 1920, 6000, 128, lists=VERT, resCap=[1080, 1920])
webf(s, 641, "720x1280", 720, 1280, 3000, 128, lists=VERT, resCap=[1080, 1920], pix="TikTok_720")
# keep the site order of the tab: YouTube, Facebook, Vimeo, Instagram, TikTok, Twitter
web["children"].sort(key=lambda c: c["cID"])

# ---- VR (17)
vr = category(17, "VR")


def vrf(s, fid, title, w, h, enc, kbps, plevel=None):
    p, l = pl(plevel) if plevel else (0, 0)
    return fmt(s, fid, title, container="MMP4", venc=["H264", "HEVC"] if enc == "H264" else ["HEVC", "H264"],
               aenc=["AAC "], v=vpart(enc, w, h, 30, kbps, p, l), a=apart("AAC ", 160, 48000, 2), auto=["fps"],
               isVR=True, vrSuffix=True, scaleMode="vr", hasH264ProfileLevel=True, open4K=True,
               lists={"Resolution": "RES_VR", "Channel": "CH_STEREO"}, resCap=[4096, 2048])


s = sub(vr, 1701, "HTC")
vrf(s, 0, "HTC Vive", 3840, 1920, "H264", 20000, "High 5.1")
vrf(s, 3, "HTC Vive Pro", 4096, 2048, "H264", 25000, "High 5.1")
s = sub(vr, 1702, "Oculus")
vrf(s, 1, "Oculus Rift", 3840, 1920, "H264", 20000)
vrf(s, 4, "Meta Quest 2", 4096, 2048, "HEVC", 25000)
vrf(s, 5, "Meta Quest 3", 4096, 2048, "HEVC", 25000)
s = sub(vr, 1703, "Samsung")
vrf(s, 2, "Gear VR", 2880, 1440, "H264", 12000, "High 5.1")
s = sub(vr, 1704, "Sony")
vrf(s, 6, "PlayStation VR", 1920, 960, "H264", 10000, "High 4.2")
s = sub(vr, 1705, "Google")
vrf(s, 7, "Google Cardboard", 1920, 960, "H264", 8000, "High 4.1")
vrf(s, 8, "Daydream View", 2880, 1440, "H264", 10000)

# ---- Editing (4)
ed = category(4, "Editing")
A_PRO = apart("PCM ", 1536, 48000, 2)
PRO_AUTO = ["res", "fps", "vbr", "sr", "ch", "abr"]


def prof(s, fid, title, enc, venc, B, container="MMOV", aenc=("PCM ", "PC24"), quickTime=True, a=None):
    return fmt(s, fid, title, container=container, venc=venc, aenc=list(aenc),
               v=vpart(enc, 1920, 1080, 30, 0), a=a or A_PRO, auto=PRO_AUTO, B=B, quickTime=quickTime,
               lists={"Resolution": "RES_PRO"}, open4K=True)


s = sub(ed, 401, "Apple ProRes", "ProRes")
PR = ["APCO", "APCS", "APCN", "APCH", "AP4H"]
for fid, title, enc, B in [(700, "ProRes 422 Proxy", "APCO", 17e6), (701, "ProRes 422 LT", "APCS", 38e6),
                           (702, "ProRes 422", "APCN", 55e6), (703, "ProRes 422 HQ", "APCH", 82e6),
                           (704, "ProRes 4444", "AP4H", 123e6)]:
    prof(s, fid, title, enc, [enc] + [x for x in PR if x != enc], B)
s = sub(ed, 402, "Avid DNxHD", "DNxHR")
DX = ["DXLB", "DXSQ", "DXHQ", "DXHX"]
for fid, title, enc, B in [(710, "DNxHR LB", "DXLB", 16e6), (711, "DNxHR SQ", "DXSQ", 53e6),
                           (712, "DNxHR HQ", "DXHQ", 82e6), (713, "DNxHR HQX", "DXHX", 82e6)]:
    prof(s, fid, title, enc, [enc] + [x for x in DX if x != enc], B)
s = sub(ed, 403, "Motion JPEG", "MJPEG")
fmt(s, 720, "MJPEG AVI", container="MAVI", venc=["MJPG"], aenc=["PCM "], B=25e6,
    v=vpart("MJPG", 1920, 1080, 30, 30000), a=A_PRO, auto=["res", "fps", "sr", "ch", "abr"])
fmt(s, 721, "MJPEG MOV", container="MMOV", venc=["MJPG"], aenc=["PCM "], B=25e6,
    v=vpart("MJPG", 1920, 1080, 30, 30000), a=A_PRO, auto=["res", "fps", "sr", "ch", "abr"])
s = sub(ed, 404, "Lossless", "FFV1")
prof(s, 730, "FFV1 MKV", "FFV1", ["FFV1"], 140e6, container="MMKV", aenc=["FLAC"], quickTime=False,
     a=apart("FLAC", 0, 48000, 2))

# Sub-category "defaults" carry values for every format of the sub-category; the loader merges them.
catalogue = {
    "format": "velmora-format-catalogue",
    "version": 1,
    "revision": 1,
    "defaultFormatId": 47,
    "customIdBase": 10000,
    "legalRiskVideoEncoders": [],
    "compressorTitles": ["MP4", "AVI", "MKV", "WMV", "MOV", "M4V", "FLV", "WebM"],
    "uniqueTitles": ["MP4", "AVI", "MKV", "WMV", "MOV", "M4V", "FLV", "WebM", "HTC Vive", "WAV", "FLAC", "AIFF"],
    "requiredFormatIds": [47, 0, 1, 2],
    "codecs": CODECS,
    "containers": CONTAINERS,
    "lists": LISTS,
    "videoBitrateLadder": [{"maxShortSide": m, "kbps": k} for m, k in LADDER],
    "categories": categories,
}
json.dump(catalogue, sys.stdout, indent=1, ensure_ascii=False)
sys.stdout.write("\n")
