#pragma once
// The scripting kit's interface: an engine that compiles BASIC text to code
// images, makes scripts and threads from them and runs a routine to its end,
// calling back into the host for the members of the object classes that the
// host's extension modules declare.
//
// Handles are pointers. Engines and threads are recognised by
// ebSendMessageA; any other handle given to it is a code image, whose first
// 8 bytes state its size: a host that reads an image from a file checks
// that the file holds that many bytes before handing the block over.
// Everything runs on the calling thread; nothing here locks.
#include <cstdint>

typedef struct ebEngineRec* ebHENGINE;
typedef struct ebScriptRec* ebHSCRIPT;
typedef struct ebThreadRec* ebHTHREAD;
typedef struct ebProtoRec* ebHPROTO;
typedef struct ebArgsRec* ebARGS;
typedef void* ebHCODE;   // a code image
typedef uint16_t ebHSUB;  // a string handle, valid during one dispatch

// Messages of ebSendMessageA.
enum : int32_t {
  // to the engine
  ebMSG_YIELD_CALLBACK = 10,  // lParam: ebYIELDPROC, run at least every 10,000 instructions
  ebMSG_SECOND_CALLBACK = 1,  // lParam: ebSECONDPROC, kept for the host
  ebMSG_PARENT_WINDOW = 4,    // lParam: the window that owns script dialogs
  ebMSG_HEAP_CAP = 20,        // lParam: bytes that strings and arrays may hold together (64 MiB at start)
  // to a thread
  ebMSG_STACK_SIZE = 9,       // wParam: bytes of call stack (8192 at start)
  ebMSG_SET_DATA = 5,         // lParam: the thread's 4 bytes of data
  ebMSG_GET_DATA = 4,         // answers them
  ebMSG_ERROR = 2,            // answers the number of the error that ended the run, or 0
  ebMSG_STATE = 1,            // answers ebTHREAD_*
  ebMSG_STOP = 11,            // ends the run at its next yield with error 18
  // to a code image
  ebMSG_CODE_SIZE = 0,        // answers its size in bytes
};
enum : int32_t { ebTHREAD_READY = 0, ebTHREAD_RUNNING = 1, ebTHREAD_ENDED = 2 };

// Type codes of declarations; plus ebTYPE_BYREF, an argument passed by reference.
enum : int16_t {
  ebTYPE_INTEGER = 2, ebTYPE_LONG = 3, ebTYPE_DOUBLE = 5, ebTYPE_STRING = 8, ebTYPE_BOOLEAN = 11,
  ebTYPE_OBJECT = 13, ebTYPE_BYREF = 0x400,
};
inline constexpr uint16_t ebNO_ID = 0xFFFF;
inline constexpr uint16_t ebFLAG_DEFAULT = 0x4000;  // the class's default member

typedef intptr_t (*ebYIELDPROC)(ebHTHREAD thread, intptr_t unused);
typedef intptr_t (*ebSECONDPROC)(intptr_t, intptr_t, intptr_t);
// Called for every member of a module: slot 0 the result, 1 the receiver,
// 2 onward the arguments given; count is 1 plus the arguments given.
typedef void (*ebDISPATCHPROC)(ebHTHREAD thread, int32_t id, int32_t count, ebARGS args);
// Receives "line N: message" for errors, and each line that Print writes.
typedef void (*ebTEXTSINK)(void* context, const char* text);

// ---- engine ----
// Flags 3 load the compiler and the run time; *error is 0 on success.
ebHENGINE ebInitA(int32_t flags, int32_t reserved, int32_t* error, void* reserved2, void* reserved3);
void ebTerm(ebHENGINE engine);
intptr_t ebSendMessageA(void* handle, int32_t message, intptr_t wParam, intptr_t lParam);
// Errors go to a message box over the parent window, Print to standard output, unless sinks are set.
void ebSetErrorSinkA(ebHENGINE engine, ebTEXTSINK sink, void* context);
void ebSetOutputSinkA(ebHENGINE engine, ebTEXTSINK sink, void* context);

// ---- code ----
struct ebCOMPILESTRUCT {
  int16_t kind;      // 1
  int16_t reserved;  // 0
  const char* text;  // the script, Latin-1, NUL-terminated
  ebHENGINE engine;
  ebHCODE code;      // out: the image, owned by the engine (or freed early with ebFreePtr)
  int32_t errorLine, errorColumn;  // out, on error
  char errorText[256];             // out, on error
};
inline constexpr int32_t ebCOMPILE_ERROR = 18;
// 0, or ebCOMPILE_ERROR with the error in the record and in the error sink.
int32_t ebCompileA(ebCOMPILESTRUCT* record);
// Verifies the image and makes a script of it; *error is non-zero when the image is refused.
ebHSCRIPT ebCreateScript(ebHENGINE engine, ebHCODE code, int16_t* error);
void ebDestroyScript(ebHSCRIPT script);
// 0 when the code has a routine named by the descriptor (a 178-byte record, the name from byte 0).
int32_t ebCheckEntryA(ebHCODE code, const void* descriptor);
ebHTHREAD ebCreateThreadA(ebHSCRIPT script, const void* descriptor, int32_t flags, int16_t* error);
// Runs the routine to its end; answers the number of the error that ended it, or 0.
int32_t ebStartThread(ebHTHREAD thread);
void ebDestroyThread(ebHTHREAD thread);

// ---- extension modules ----
ebHPROTO ebProtoBeginA();
void ebProtoAddObj(ebHPROTO proto, const char* className, uint16_t reserved, const char* baseName);
void ebProtoAddObjEx(ebHPROTO proto, int32_t collection, const char* className, uint16_t reserved, const char* baseName);
void ebProtoAddObjProp(ebHPROTO proto, uint16_t flags, const char* name, uint16_t setId, uint16_t getId,
                       int16_t type, const char* className);
// After the counts, each argument is an int type code and a const char* class name (null for non-objects).
void ebProtoAddObjFunc(ebHPROTO proto, uint16_t flags, const char* name, uint16_t id, int16_t resultType,
                       const char* resultClass, int16_t required, int32_t maximum, ...);
void ebProtoAddObjCmd(ebHPROTO proto, uint16_t flags, const char* name, uint16_t id, int16_t required,
                      int32_t maximum, ...);
// A module constant; for ebTYPE_OBJECT the value is the object's pointer, for ebTYPE_STRING a C string.
void ebProtoAddConst(ebHPROTO proto, const char* name, int16_t type, const char* className, intptr_t value);
// Non-zero on success, with the prototype table (freed with ebFreePtr); the builder is freed either way.
int32_t ebProtoEnd(ebHPROTO proto, void** table, void* reserved);
// 0, or -1 for a table that is not one or a module already registered.
int32_t ebRegisterExtensionsA(ebHENGINE engine, const char* module, void* table, ebDISPATCHPROC dispatch);
// Frees a prototype table or a code image made by the kit.
void ebFreePtr(void* pointer);

// ---- arguments (slots as for ebDISPATCHPROC) ----
int16_t ebGetInt(ebARGS args, int32_t slot);
void ebSetInt(ebARGS args, int32_t slot, int16_t value);
int32_t ebGetLong(ebARGS args, int32_t slot);
void ebSetLong(ebARGS args, int32_t slot, int32_t value);
int16_t ebGetBool(ebARGS args, int32_t slot);  // -1 or 0
void ebSetBool(ebARGS args, int32_t slot, int16_t value);
void ebGetDoubleEx(ebARGS args, int32_t slot, double* value);
void ebSetDouble(ebARGS args, int32_t slot, double value);
ebHSUB ebGetString(ebARGS args, int32_t slot);
void ebSetString(ebARGS args, int32_t slot, ebHSUB string);
ebHSUB ebCreateStringA(ebHTHREAD thread, const char* text);
const char* ebLockStringA(ebHTHREAD thread, ebHSUB string);
void ebUnlockStringA(ebHTHREAD thread, ebHSUB string);
void* ebGetObject(ebARGS args, int32_t slot);  // null for Nothing
void ebSetObject(ebARGS args, int32_t slot, void* object);
// Raises a trappable run-time error in the script once the dispatch returns.
void ebRuntimeErrorA(ebHTHREAD thread, int32_t reserved, int32_t number, const char* message);
