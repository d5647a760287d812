/*
 * Constants and record layouts that controls and their parents exchange: message numbers sent with
 * SendMessage, style bits given at creation, notification codes that arrive in WM_COMMAND's high
 * word, and the structs some messages point to through lParam. Messages numbered WM_USER + n
 * belong to one control class, so the same number can mean different things to different classes.
 * Several families hold numbers in a masked field rather than single bits, so they are compared
 * after masking, not bit-tested.
 */
#pragma once
// The messages, styles and notification codes of the controls the layer
// draws (buttons, statics, edit fields, list and combo boxes, scroll bars,
// trackbars, progress bars), with their Windows values.
#include "message.h"
#include "window.h"

namespace platform {

// Buttons.
inline constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
                      BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5, BM_GETIMAGE = 0x00F6, BM_SETIMAGE = 0x00F7;
// These reach the parent in WM_COMMAND's high word, with the control's id in the low word, as
// NotifyParent packs them.
inline constexpr UINT BN_CLICKED = 0, BN_DOUBLECLICKED = 5;
// The check states 0 to 2 fit in the low two bits, while BST_PUSHED and BST_FOCUS are separate
// bits, so a state of 1 | 4 = 5 reads as checked and pressed; mask with 3 to get the check alone.
inline constexpr UINT BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4, BST_FOCUS = 8;
// The button type is a number in the low four bits, not a flag: test (style & BS_TYPEMASK) ==
// type. A bit test misleads, since BS_AUTORADIOBUTTON 0x9 carries BS_DEFPUSHBUTTON's 0x1 bit and
// BS_AUTOCHECKBOX 0x3 carries both 0x1 and 0x2. BS_LEFTTEXT and BS_BITMAP lie above the mask and
// combine freely.
inline constexpr DWORD BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
                       BS_RADIOBUTTON = 0x4, BS_3STATE = 0x5, BS_AUTO3STATE = 0x6, BS_GROUPBOX = 0x7,
                       BS_AUTORADIOBUTTON = 0x9, BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF, BS_LEFTTEXT = 0x20,
                       BS_BITMAP = 0x80;
// The image kinds passed in wParam with the image messages of buttons and statics.
inline constexpr UINT IMAGE_BITMAP = 0, IMAGE_ICON = 1;

// Statics.
inline constexpr DWORD SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ICON = 0x3, SS_BLACKRECT = 0x4,
                       SS_GRAYRECT = 0x5, SS_WHITERECT = 0x6, SS_BLACKFRAME = 0x7, SS_SIMPLE = 0xB,
                       SS_LEFTNOWORDWRAP = 0xC, SS_BITMAP = 0xE, SS_TYPEMASK = 0x1F, SS_NOPREFIX = 0x80,
                       SS_NOTIFY = 0x100, SS_SUNKEN = 0x1000;
// The static kinds above are likewise numbers within SS_TYPEMASK (0x1F), compared after masking:
// SS_BITMAP 0xE contains SS_RIGHT's 0x2 bit. The flags from SS_NOPREFIX up lie outside the mask.
inline constexpr UINT STM_SETICON = 0x0170, STM_GETICON = 0x0171, STM_SETIMAGE = 0x0172, STM_GETIMAGE = 0x0173;
inline constexpr UINT STN_CLICKED = 0, STN_DBLCLK = 1;

// List boxes.
inline constexpr UINT LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
                      LB_RESETCONTENT = 0x0184, LB_SETSEL = 0x0185, LB_SETCURSEL = 0x0186, LB_GETSEL = 0x0187,
                      LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189, LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B,
                      LB_SELECTSTRING = 0x018C, LB_GETTOPINDEX = 0x018E, LB_FINDSTRING = 0x018F,
                      LB_SETTOPINDEX = 0x0197, LB_GETITEMRECT = 0x0198, LB_GETITEMDATA = 0x0199,
                      LB_SETITEMDATA = 0x019A, LB_SETITEMHEIGHT = 0x01A0, LB_GETITEMHEIGHT = 0x01A1,
                      LB_FINDSTRINGEXACT = 0x01A2, LB_SELITEMRANGEEX = 0x0183, LB_GETSELCOUNT = 0x0190,
                      LB_GETSELITEMS = 0x0191, LB_SELITEMRANGE = 0x019B, LB_SETANCHORINDEX = 0x019C,
                      LB_GETANCHORINDEX = 0x019D, LB_SETCARETINDEX = 0x019E, LB_GETCARETINDEX = 0x019F,
                      LB_GETHORIZONTALEXTENT = 0x0193, LB_SETHORIZONTALEXTENT = 0x0194;
// Typed LRESULT so they compare directly with what SendMessage answers; LB_ERR is the -1 answered
// for no selection or an index out of range.
inline constexpr LRESULT LB_OKAY = 0, LB_ERR = -1;
// List box notifications, carried in WM_COMMAND's high word.
inline constexpr UINT LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5;
// Unlike the button types, each of these is a single bit, so they are ORed together and tested
// with &.
inline constexpr DWORD LBS_NOTIFY = 0x1, LBS_SORT = 0x2, LBS_MULTIPLESEL = 0x8, LBS_OWNERDRAWFIXED = 0x10,
                       LBS_HASSTRINGS = 0x40, LBS_NOINTEGRALHEIGHT = 0x100, LBS_EXTENDEDSEL = 0x800;

// Combo boxes.
inline constexpr UINT CB_GETEDITSEL = 0x0140, CB_LIMITTEXT = 0x0141, CB_SETEDITSEL = 0x0142, CB_ADDSTRING = 0x0143,
                      CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148,
                      CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B,
                      CB_FINDSTRING = 0x014C, CB_SELECTSTRING = 0x014D, CB_SETCURSEL = 0x014E,
                      CB_SHOWDROPDOWN = 0x014F, CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151,
                      CB_GETDROPPEDCONTROLRECT = 0x0152, CB_SETITEMHEIGHT = 0x0153, CB_GETITEMHEIGHT = 0x0154,
                      CB_GETDROPPEDSTATE = 0x0157, CB_FINDSTRINGEXACT = 0x0158;
// Same values as the list box answers, so one check serves both.
inline constexpr LRESULT CB_OKAY = 0, CB_ERR = -1;
inline constexpr UINT CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
                      CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;
// CBS_SIMPLE, CBS_DROPDOWN and CBS_DROPDOWNLIST are the values 1, 2 and 3 of the low two bits, so
// a drop-down list also carries both other bits; compare (style & 3). The remaining flags are
// single bits.
inline constexpr DWORD CBS_SIMPLE = 0x1, CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3, CBS_OWNERDRAWFIXED = 0x10,
                       CBS_AUTOHSCROLL = 0x40, CBS_SORT = 0x100, CBS_HASSTRINGS = 0x200;

// Scroll bars (SB_CTL: the control itself; SB_HORZ, SB_VERT: a window's own bars).
inline constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2;
// SB_HORZ, SB_VERT and SB_CTL choose which bar a scroll call acts on; SBS_HORZ and SBS_VERT are a
// scroll bar control's creation style, and horizontal is simply the absence of SBS_VERT.
inline constexpr DWORD SBS_HORZ = 0x0, SBS_VERT = 0x1;
inline constexpr UINT SBM_SETPOS = 0x00E0, SBM_GETPOS = 0x00E1, SBM_SETRANGE = 0x00E2, SBM_GETRANGE = 0x00E3,
                      SBM_SETRANGEREDRAW = 0x00E6, SBM_SETSCROLLINFO = 0x00E9, SBM_GETSCROLLINFO = 0x00EA;
// SIF_ALL = 0x1 | 0x2 | 0x4 | 0x10 = 0x17; it leaves out SIF_DISABLENOSCROLL (0x8), which changes
// how the bar behaves rather than naming a field.
inline constexpr UINT SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8, SIF_TRACKPOS = 0x10,
                      SIF_ALL = 0x17;
// fMask names which fields are read or filled; cbSize is preset to the record's size, so a
// default-built record only needs fMask and the chosen fields.
struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0, nMax = 0;
  UINT nPage = 0;
  // nTrackPos is the thumb's position while it is dragged, asked for with SIF_TRACKPOS.
  int nPos = 0, nTrackPos = 0;
};

// Trackbars ("msctls_trackbar32"); they tell their parent through WM_HSCROLL / WM_VSCROLL.
inline constexpr UINT TBM_GETPOS = WM_USER, TBM_GETRANGEMIN = WM_USER + 1, TBM_GETRANGEMAX = WM_USER + 2,
                      TBM_GETTIC = WM_USER + 3, TBM_SETTIC = WM_USER + 4, TBM_SETPOS = WM_USER + 5,
                      TBM_SETRANGE = WM_USER + 6, TBM_SETRANGEMIN = WM_USER + 7, TBM_SETRANGEMAX = WM_USER + 8,
                      TBM_CLEARTICS = WM_USER + 9, TBM_GETTICPOS = WM_USER + 15, TBM_GETNUMTICS = WM_USER + 16,
                      TBM_SETTICFREQ = WM_USER + 20, TBM_SETPAGESIZE = WM_USER + 21, TBM_GETPAGESIZE = WM_USER + 22,
                      TBM_SETLINESIZE = WM_USER + 23, TBM_GETLINESIZE = WM_USER + 24, TBM_GETTHUMBRECT = WM_USER + 25,
                      TBM_GETCHANNELRECT = WM_USER + 26;
// These codes equal the scroll codes below (TB_THUMBTRACK 5 = SB_THUMBTRACK 5, TB_ENDTRACK 8 =
// SB_ENDSCROLL 8), so one WM_HSCROLL handler can read trackbars and scroll bars alike.
inline constexpr UINT TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3, TB_THUMBPOSITION = 4,
                      TB_THUMBTRACK = 5, TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8;
// TBS_HORZ is zero, so a horizontal trackbar is one without TBS_VERT; test style & TBS_VERT.
inline constexpr DWORD TBS_AUTOTICKS = 0x1, TBS_HORZ = 0x0, TBS_VERT = 0x2, TBS_NOTICKS = 0x10;

// Progress bars ("msctls_progress32").
inline constexpr UINT PBM_SETRANGE = WM_USER + 1, PBM_SETPOS = WM_USER + 2, PBM_DELTAPOS = WM_USER + 3,
                      PBM_SETSTEP = WM_USER + 4, PBM_STEPIT = WM_USER + 5, PBM_SETRANGE32 = WM_USER + 6,
                      PBM_GETRANGE = WM_USER + 7, PBM_GETPOS = WM_USER + 8;
// The progress bar messages overlap the trackbar ones (PBM_SETRANGE and TBM_GETRANGEMIN are both
// WM_USER + 1), so what a number means depends on the class of the window it is sent to.
inline constexpr DWORD PBS_SMOOTH = 0x1, PBS_VERTICAL = 0x4;
// The low and high ends of a progress bar's range, as PBM_GETRANGE fills them.
struct PBRANGE {
  int iLow = 0, iHigh = 0;
};

// Edit fields (and what rich edits share with them).
inline constexpr UINT WM_CUT = 0x0300, WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CLEAR = 0x0303, WM_UNDO = 0x0304;
// EM_LIMITTEXT and EM_SETLIMITTEXT are one message, 0x00C5, under two names.
inline constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_GETRECT = 0x00B2, EM_SETRECT = 0x00B3,
                      EM_SETRECTNP = 0x00B4, EM_SCROLL = 0x00B5, EM_LINESCROLL = 0x00B6, EM_SCROLLCARET = 0x00B7,
                      EM_GETMODIFY = 0x00B8, EM_SETMODIFY = 0x00B9, EM_GETLINECOUNT = 0x00BA, EM_LINEINDEX = 0x00BB,
                      EM_LINELENGTH = 0x00C1, EM_REPLACESEL = 0x00C2, EM_GETLINE = 0x00C4, EM_LIMITTEXT = 0x00C5,
                      EM_SETLIMITTEXT = 0x00C5, EM_CANUNDO = 0x00C6, EM_UNDO = 0x00C7, EM_LINEFROMCHAR = 0x00C9,
                      EM_SETPASSWORDCHAR = 0x00CC, EM_EMPTYUNDOBUFFER = 0x00CD, EM_GETFIRSTVISIBLELINE = 0x00CE, EM_SETREADONLY = 0x00CF,
                      EM_GETPASSWORDCHAR = 0x00D2, EM_GETLIMITTEXT = 0x00D5, EM_POSFROMCHAR = 0x00D6, EM_CHARFROMPOS = 0x00D7;
// Edit notifications, carried in WM_COMMAND's high word like those of the other controls.
inline constexpr UINT EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
                      EN_MAXTEXT = 0x0501, EN_HSCROLL = 0x0601, EN_VSCROLL = 0x0602, EN_REQUESTRESIZE = 0x0701;
// ES_LEFT is zero, and the alignment is a value in the low two bits (ES_CENTER 1, ES_RIGHT 2); the
// flags from ES_MULTILINE up are single bits.
inline constexpr DWORD ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4, ES_UPPERCASE = 0x8,
                       ES_LOWERCASE = 0x10, ES_PASSWORD = 0x20, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80,
                       ES_NOHIDESEL = 0x100, ES_READONLY = 0x800, ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000;
// EM_SCROLL's and the scroll messages' codes.
inline constexpr UINT SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
                      SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5,
                      SB_TOP = 6, SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
// An extended style, so it sits in the window's extended style word, not in its style.
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x200;

// Rich edits.
inline constexpr UINT EM_EXGETSEL = WM_USER + 52, EM_EXLIMITTEXT = WM_USER + 53, EM_EXSETSEL = WM_USER + 55,
                      EM_GETCHARFORMAT = WM_USER + 58, EM_GETEVENTMASK = WM_USER + 59,
                      EM_GETPARAFORMAT = WM_USER + 61, EM_REQUESTRESIZE = WM_USER + 65,
                      EM_SETCHARFORMAT = WM_USER + 68, EM_SETEVENTMASK = WM_USER + 69,
                      EM_SETPARAFORMAT = WM_USER + 71, EM_SETOPTIONS = WM_USER + 77, EM_GETOPTIONS = WM_USER + 78;
// Bits of the event mask set with EM_SETEVENTMASK; ENM_NONE turns every event off.
inline constexpr DWORD ENM_NONE = 0x0, ENM_CHANGE = 0x1, ENM_UPDATE = 0x2, ENM_REQUESTRESIZE = 0x40000;
// The CFM_ bits say which CHARFORMAT fields are meaningful. For bold to strikeout the CFE_ bit in
// dwEffects has the same value, so making text bold sets 0x1 in both dwMask and dwEffects.
inline constexpr DWORD CFM_BOLD = 0x1, CFM_ITALIC = 0x2, CFM_UNDERLINE = 0x4, CFM_STRIKEOUT = 0x8,
                       CFM_SIZE = 0x80000000, CFM_COLOR = 0x40000000, CFM_FACE = 0x20000000;
// CFE_AUTOCOLOR shares 0x40000000 with CFM_COLOR but lives in dwEffects, where it asks for the
// default text colour in place of crTextColor.
inline constexpr DWORD CFE_BOLD = 0x1, CFE_ITALIC = 0x2, CFE_UNDERLINE = 0x4, CFE_STRIKEOUT = 0x8,
                       CFE_AUTOCOLOR = 0x40000000;
// The wParam of the character format messages, choosing which text they act on.
inline constexpr WPARAM SCF_DEFAULT = 0x0, SCF_SELECTION = 0x1, SCF_ALL = 0x4;
inline constexpr DWORD PFM_ALIGNMENT = 0x8;
// Alignment values start at 1, so zero is none of them; this is why PARAFORMAT sets wAlignment to
// PFA_LEFT.
inline constexpr WORD PFA_LEFT = 1, PFA_RIGHT = 2, PFA_CENTER = 3;
// How EM_SETOPTIONS combines lParam's option bits with the current ones: ECOOP_OR with
// ECO_AUTOWORDSELECTION adds that option and keeps the rest.
inline constexpr UINT ECOOP_SET = 1, ECOOP_OR = 2, ECOOP_AND = 3, ECOOP_XOR = 4;
inline constexpr DWORD ECO_AUTOWORDSELECTION = 0x1;

// A selection's first and end character positions, given through lParam with EM_EXGETSEL and
// EM_EXSETSEL.
struct CHARRANGE {
  LONG cpMin = 0, cpMax = 0;
};
// A rich edit's text is all in one format.
struct CHARFORMAT {
  // Preset to the record's size, as with SCROLLINFO.
  UINT cbSize = sizeof(CHARFORMAT);
  DWORD dwMask = 0, dwEffects = 0;
  LONG yHeight = 0, yOffset = 0;  // twips
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0, bPitchAndFamily = 0;
  // Room for the face name and its terminating zero, so at most 31 characters.
  char szFaceName[32] = {};
};
struct PARAFORMAT {
  UINT cbSize = sizeof(PARAFORMAT);
  DWORD dwMask = 0;
  WORD wNumbering = 0, wReserved = 0;
  LONG dxStartIndent = 0, dxRightIndent = 0, dxOffset = 0;
  WORD wAlignment = PFA_LEFT;
  // How many of rgxTabs' 32 entries count.
  int16_t cTabCount = 0;
  LONG rgxTabs[32] = {};
};
// EN_REQUESTRESIZE's record (WM_NOTIFY): the rectangle the text needs, in the parent's client coordinates.
struct REQRESIZE {
  // The header comes first, so the record's address can be read as an NMHDR, whose hwndFrom
  // CWnd::OnNotify uses to find the sender.
  NMHDR nmhdr;
  RECT rc;
};

// What a control tells a dialog it wants of the keys (WM_GETDLGCODE).
inline constexpr LRESULT DLGC_WANTARROWS = 0x1, DLGC_WANTTAB = 0x2, DLGC_WANTALLKEYS = 0x4, DLGC_HASSETSEL = 0x8,
                         DLGC_DEFPUSHBUTTON = 0x10, DLGC_UNDEFPUSHBUTTON = 0x20, DLGC_RADIOBUTTON = 0x40,
                         DLGC_WANTCHARS = 0x80, DLGC_STATIC = 0x100, DLGC_BUTTON = 0x2000;

}  // namespace platform
