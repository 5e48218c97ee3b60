// Numeric values of the Windows user interface that the dialog framework and the windows of the
// setup use: messages, styles, notifications, control messages, drawing and font values. They
// are the documented values; the Windows build checks them against the real headers.
#pragma once

#include <cstdint>

namespace setup::win {

// Window messages.
constexpr uint32_t kWmNull = 0x0000;
constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmMove = 0x0003;
constexpr uint32_t kWmSize = 0x0005;
constexpr uint32_t kWmActivate = 0x0006;
constexpr uint32_t kWmSetFocus = 0x0007;
constexpr uint32_t kWmKillFocus = 0x0008;
constexpr uint32_t kWmEnable = 0x000A;
constexpr uint32_t kWmSetRedraw = 0x000B;
constexpr uint32_t kWmSetText = 0x000C;
constexpr uint32_t kWmGetText = 0x000D;
constexpr uint32_t kWmGetTextLength = 0x000E;
constexpr uint32_t kWmPaint = 0x000F;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmEraseBkgnd = 0x0014;
constexpr uint32_t kWmShowWindow = 0x0018;
constexpr uint32_t kWmIconEraseBkgnd = 0x0027;
constexpr uint32_t kWmSetFont = 0x0030;
constexpr uint32_t kWmGetFont = 0x0031;
constexpr uint32_t kWmQueryDragIcon = 0x0037;
constexpr uint32_t kWmNotify = 0x004E;
constexpr uint32_t kWmSetIcon = 0x0080;
constexpr uint32_t kWmNcCreate = 0x0081;
constexpr uint32_t kWmNcDestroy = 0x0082;
constexpr uint32_t kWmGetDlgCode = 0x0087;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmChar = 0x0102;
constexpr uint32_t kWmInitDialog = 0x0110;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmSysCommand = 0x0112;
constexpr uint32_t kWmTimer = 0x0113;
constexpr uint32_t kWmCtlColorMsgBox = 0x0132;
constexpr uint32_t kWmCtlColorEdit = 0x0133;
constexpr uint32_t kWmCtlColorListBox = 0x0134;
constexpr uint32_t kWmCtlColorBtn = 0x0135;
constexpr uint32_t kWmCtlColorDlg = 0x0136;
constexpr uint32_t kWmCtlColorScrollBar = 0x0137;
constexpr uint32_t kWmCtlColorStatic = 0x0138;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmUser = 0x0400;

// Control types of the WM_CTLCOLOR messages (message minus kWmCtlColorMsgBox).
constexpr int kCtlColorMsgBox = 0;
constexpr int kCtlColorEdit = 1;
constexpr int kCtlColorListBox = 2;
constexpr int kCtlColorBtn = 3;
constexpr int kCtlColorDlg = 4;
constexpr int kCtlColorScrollBar = 5;
constexpr int kCtlColorStatic = 6;

// Mouse key state (wParam of mouse messages) and virtual keys.
constexpr uint32_t kMkLButton = 0x0001;
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkSpace = 0x20;

// Dialog manager.
constexpr uint32_t kDmGetDefId = kWmUser + 0;
constexpr uint32_t kDmSetDefId = kWmUser + 1;
constexpr uint32_t kDcHasDefId = 0x534B;  // high word of the DM_GETDEFID answer
constexpr uint32_t kDlgcWantAllKeys = 0x0004;
constexpr uint32_t kDlgcDefPushButton = 0x0010;
constexpr uint32_t kDlgcUndefPushButton = 0x0020;
constexpr uint32_t kDlgcRadioButton = 0x0040;
constexpr uint32_t kDlgcStatic = 0x0100;
constexpr uint32_t kDlgcButton = 0x2000;

// System commands (WM_SYSCOMMAND; the system uses the low four bits itself).
constexpr uint32_t kScMinimize = 0xF020;
constexpr uint32_t kScClose = 0xF060;
constexpr uint32_t kScRestore = 0xF120;

// Window styles.
constexpr uint32_t kWsOverlapped = 0x00000000;
constexpr uint32_t kWsPopup = 0x80000000;
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsMinimize = 0x20000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsDisabled = 0x08000000;
constexpr uint32_t kWsClipSiblings = 0x04000000;
constexpr uint32_t kWsClipChildren = 0x02000000;
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsBorder = 0x00800000;
constexpr uint32_t kWsDlgFrame = 0x00400000;
constexpr uint32_t kWsVScroll = 0x00200000;
constexpr uint32_t kWsHScroll = 0x00100000;
constexpr uint32_t kWsSysMenu = 0x00080000;
constexpr uint32_t kWsThickFrame = 0x00040000;
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kWsTabStop = 0x00010000;
constexpr uint32_t kWsMinimizeBox = 0x00020000;
constexpr uint32_t kWsMaximizeBox = 0x00010000;

// Extended window styles.
constexpr uint32_t kWsExDlgModalFrame = 0x00000001;
constexpr uint32_t kWsExTransparent = 0x00000020;
constexpr uint32_t kWsExClientEdge = 0x00000200;
constexpr uint32_t kWsExControlParent = 0x00010000;
constexpr uint32_t kWsExStaticEdge = 0x00020000;
constexpr uint32_t kWsExAppWindow = 0x00040000;

// Dialog styles.
constexpr uint32_t kDs3dLook = 0x0004;
constexpr uint32_t kDsFixedSys = 0x0008;
constexpr uint32_t kDsSetFont = 0x0040;
constexpr uint32_t kDsModalFrame = 0x0080;
constexpr uint32_t kDsControl = 0x0400;
constexpr uint32_t kDsCenter = 0x0800;

// ShowWindow commands (kSwShowNormal is with the shell values).
constexpr int kSwHide = 0;
constexpr int kSwShowMinimized = 2;
constexpr int kSwShow = 5;
constexpr int kSwMinimize = 6;
constexpr int kSwShowNa = 8;
constexpr int kSwRestore = 9;

// SetWindowPos flags.
constexpr uint32_t kSwpNoSize = 0x0001;
constexpr uint32_t kSwpNoMove = 0x0002;
constexpr uint32_t kSwpNoZOrder = 0x0004;
constexpr uint32_t kSwpNoRedraw = 0x0008;
constexpr uint32_t kSwpNoActivate = 0x0010;
constexpr uint32_t kSwpShowWindow = 0x0040;
constexpr uint32_t kSwpHideWindow = 0x0080;

// Menus and icons.
constexpr uint32_t kMfString = 0x0000;
constexpr uint32_t kMfSeparator = 0x0800;
constexpr int kIconSmall = 0;
constexpr int kIconBig = 1;

// System metrics.
constexpr int kSmCxIcon = 11;
constexpr int kSmCyIcon = 12;
constexpr int kSmCxSmIcon = 49;
constexpr int kSmCySmIcon = 50;

// Buttons.
constexpr uint32_t kBsPushButton = 0x0000;
constexpr uint32_t kBsDefPushButton = 0x0001;
constexpr uint32_t kBsCheckBox = 0x0002;
constexpr uint32_t kBsAutoCheckBox = 0x0003;
constexpr uint32_t kBsRadioButton = 0x0004;
constexpr uint32_t kBs3State = 0x0005;
constexpr uint32_t kBsAuto3State = 0x0006;
constexpr uint32_t kBsGroupBox = 0x0007;
constexpr uint32_t kBsAutoRadioButton = 0x0009;
constexpr uint32_t kBsTypeMask = 0x000F;
constexpr uint32_t kBmGetCheck = 0x00F0;
constexpr uint32_t kBmSetCheck = 0x00F1;
constexpr uint32_t kBmGetState = 0x00F2;
constexpr uint32_t kBmSetState = 0x00F3;
constexpr uint32_t kBmSetStyle = 0x00F4;
constexpr uint32_t kBmClick = 0x00F5;
constexpr int kBstUnchecked = 0;
constexpr int kBstChecked = 1;
constexpr int kBstIndeterminate = 2;
constexpr uint32_t kBstPushed = 0x0004;
constexpr uint32_t kBnClicked = 0;

// Edit controls.
constexpr uint32_t kEsMultiline = 0x0004;
constexpr uint32_t kEsAutoHScroll = 0x0080;
constexpr uint32_t kEsReadOnly = 0x0800;
constexpr uint32_t kEmSetSel = 0x00B1;
constexpr uint32_t kEmLimitText = 0x00C5;
constexpr uint32_t kEmSetReadOnly = 0x00CF;
constexpr uint32_t kEnSetFocus = 0x0100;
constexpr uint32_t kEnChange = 0x0300;

// Combo boxes.
constexpr uint32_t kCbsDropDown = 0x0002;
constexpr uint32_t kCbsDropDownList = 0x0003;
constexpr uint32_t kCbAddString = 0x0143;
constexpr uint32_t kCbDeleteString = 0x0144;
constexpr uint32_t kCbGetCount = 0x0146;
constexpr uint32_t kCbGetCurSel = 0x0147;
constexpr uint32_t kCbGetLbText = 0x0148;
constexpr uint32_t kCbGetLbTextLen = 0x0149;
constexpr uint32_t kCbInsertString = 0x014A;
constexpr uint32_t kCbResetContent = 0x014B;
constexpr uint32_t kCbSetCurSel = 0x014E;
constexpr int kCbErr = -1;
constexpr uint32_t kCbnSelChange = 1;

// Static controls.
constexpr uint32_t kSsLeft = 0x00;
constexpr uint32_t kSsCenter = 0x01;
constexpr uint32_t kSsRight = 0x02;
constexpr uint32_t kSsIcon = 0x03;
constexpr uint32_t kSsBlackRect = 0x04;
constexpr uint32_t kSsBlackFrame = 0x07;
constexpr uint32_t kSsGrayFrame = 0x08;
constexpr uint32_t kSsWhiteFrame = 0x09;
constexpr uint32_t kSsBitmap = 0x0E;
constexpr uint32_t kSsEtchedHorz = 0x10;
constexpr uint32_t kSsTypeMask = 0x1F;
constexpr uint32_t kSsNotify = 0x0100;
constexpr uint32_t kSsCenterImage = 0x0200;
constexpr uint32_t kStmSetIcon = 0x0170;
constexpr uint32_t kStmSetImage = 0x0172;

// Progress bars.
constexpr uint32_t kPbmSetRange = kWmUser + 1;  // lParam: low word minimum, high word maximum
constexpr uint32_t kPbmSetPos = kWmUser + 2;
constexpr uint32_t kPbmDeltaPos = kWmUser + 3;
constexpr uint32_t kPbmSetStep = kWmUser + 4;
constexpr uint32_t kPbmStepIt = kWmUser + 5;
constexpr uint32_t kPbmSetRange32 = kWmUser + 6;
constexpr uint32_t kPbmGetRange = kWmUser + 7;  // wParam: true for the minimum
constexpr uint32_t kPbmGetPos = kWmUser + 8;

// Animation controls. ACM_OPEN with a null lParam closes the clip; ACM_PLAY takes the repeat
// count in wParam (-1: without end) and the first and last frame in lParam (-1: the last).
constexpr uint32_t kAcsCenter = 0x0001;
constexpr uint32_t kAcsTransparent = 0x0002;
constexpr uint32_t kAcsAutoPlay = 0x0004;
constexpr uint32_t kAcmOpenA = kWmUser + 100;
constexpr uint32_t kAcmPlay = kWmUser + 101;
constexpr uint32_t kAcmStop = kWmUser + 102;
constexpr uint32_t kAcmOpenW = kWmUser + 103;
constexpr uint32_t kAcmIsPlaying = kWmUser + 104;

// The shell's folder dialog: BROWSEINFO flags, the callback's notifications and the messages
// the callback sends to the dialog (BFFM_ENABLEOK takes the state in lParam, BFFM_SETSELECTIONA
// a path in lParam when wParam is true).
constexpr uint32_t kBifReturnOnlyFsDirs = 0x0001;
constexpr uint32_t kBifStatusText = 0x0004;
constexpr uint32_t kBffmInitialized = 1;
constexpr uint32_t kBffmSelChanged = 2;
constexpr uint32_t kBffmEnableOk = kWmUser + 101;
constexpr uint32_t kBffmSetSelectionA = kWmUser + 102;

// Drawing.
constexpr int kBkTransparent = 1;
constexpr int kBkOpaque = 2;
constexpr uint32_t kSrcCopy = 0x00CC0020;

// Fonts (LOGFONT fields).
constexpr int kFwDontCare = 0;
constexpr int kFwNormal = 400;
constexpr int kFwBold = 700;
constexpr uint8_t kAnsiCharset = 0;
constexpr uint8_t kDefaultCharset = 1;
constexpr uint8_t kOutDefaultPrecis = 0;
constexpr uint8_t kClipDefaultPrecis = 0;
constexpr uint8_t kDefaultQuality = 0;
constexpr uint8_t kAntialiasedQuality = 4;
constexpr uint8_t kDefaultPitch = 0;

// Message box types and buttons beyond those with the kernel values.
constexpr uint32_t kMbAbortRetryIgnore = 0x02;
constexpr uint32_t kMbYesNoCancel = 0x03;
constexpr uint32_t kMbRetryCancel = 0x05;
constexpr uint32_t kMbTypeMask = 0x0F;
constexpr uint32_t kMbIconMask = 0xF0;

}  // namespace setup::win
