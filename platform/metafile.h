#pragma once
// Windows metafiles: a metafile context records the drawing calls made into it
// as standard metafile records (16-bit words, little-endian), and a metafile
// plays them back into any device context. Metafile bytes from outside are
// checked record by record before they are accepted.
#include "gdi.h"

namespace platform {

struct Metafile;
using HMETAFILE = Metafile*;

// The clipboard's picture form: the mapping the picture wants and its metafile.
struct METAFILEPICT {
  LONG mm = MM_ANISOTROPIC;
  LONG xExt = 0, yExt = 0;
  HMETAFILE hMF = nullptr;
};

// Only memory metafiles: a file name answers null.
HDC CreateMetaFile(LPCSTR file);
// Ends the recording, deletes the context and answers the metafile.
HMETAFILE CloseMetaFile(HDC hdc);
BOOL DeleteMetaFile(HMETAFILE metafile);
HMETAFILE CopyMetaFile(HMETAFILE metafile, LPCSTR file);
// The metafile's bytes; with a null buffer, their count. 0 when `size` is too small.
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void* data);
// A metafile from recorded bytes; null when they are not a well-formed metafile.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile);

}  // namespace platform
