/*
 * DistributionServer: the flashing library. It serves update files from one folder to a microphone's
 * loader over the microphone's serial port (TFTP framed with SLIP) on a thread of its own, and reports
 * each flashing session's progress through a session record that the caller polls.
 *
 * Calls, in the order a caller makes them:
 *   wSDS_Server_Control(WSDS_SERVER_START, folder, logPath)
 *   wSDS_Session_Start("com:COM5:9600:N81", 0)
 *   wSDS_Session_Status(session)            ... repeatedly
 *   wSDS_Session_Stop(session)
 *   wSDS_Server_Control(WSDS_SERVER_STOP, NULL, NULL)
 * Every call may be made in any other order too (stop without start, stop twice, a session stopped
 * while it transfers): the library then answers with an error value and never crashes. All calls are
 * safe from any thread; no C++ exception ever leaves the library.
 *
 * Texts are zero-terminated byte strings in the system's narrow encoding (the ANSI code page on
 * Windows, the locale's encoding elsewhere). The library only borrows them for the call.
 */
#ifndef DISTRIBUTIONSERVER_H
#define DISTRIBUTIONSERVER_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define WSDS_CALL __stdcall /* the callee removes the arguments, as the program expects */
#else
#define WSDS_CALL
#endif

#if defined(_WIN32)
#if defined(DISTRIBUTIONSERVER_BUILDING)
#define WSDS_API __declspec(dllexport)
#else
#define WSDS_API __declspec(dllimport)
#endif
#else
#define WSDS_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Commands of wSDS_Server_Control. */
#define WSDS_SERVER_START 1u
#define WSDS_SERVER_STOP 2u

/* Results of wSDS_Server_Control and wSDS_Session_Stop (only the low byte is meaningful). */
#define WSDS_RESULT_OK 1u
#define WSDS_RESULT_NOT_ACCESSIBLE 2u /* the folder to serve cannot be read */
#define WSDS_RESULT_ERROR 3u          /* bad arguments, unknown command or session, internal error */

/* Session states (sessionState and the result of wSDS_Session_Status; only the low byte counts). */
#define WSDS_STATE_IDLE 0u               /* created, the port not yet in use */
#define WSDS_STATE_PORT_ERROR 10u        /* the serial port could not be opened or configured */
#define WSDS_STATE_FILE_ERROR 11u        /* the loader asked for a file that is missing or not servable */
#define WSDS_STATE_PROTOCOL_ERROR 12u    /* the loader sent an error packet or an unsupported request */
#define WSDS_STATE_WAITING 13u           /* the port is open, waiting for the loader's requests */
#define WSDS_STATE_IO_ERROR 14u          /* reading or writing the serial port failed */
#define WSDS_STATE_READ_ERROR 15u        /* a file of the served folder could not be read */
#define WSDS_STATE_TRANSFERRING 16u      /* the firmware file is being sent */
#define WSDS_STATE_SUCCEEDED 17u         /* the firmware file was sent and acknowledged completely */
#define WSDS_STATE_FAILED 18u            /* the transfer timed out or was abandoned */
#define WSDS_STATE_INTERNAL_ERROR 19u    /* the library failed internally; also an unknown session */

#define WSDS_STATUS_TEXT_SIZE 64

/*
 * The session record. Owned by the library: it is allocated by wSDS_Session_Start and freed by
 * wSDS_Session_Stop, after which the pointer must not be used. The library refreshes the published
 * fields only inside wSDS_Session_Start and wSDS_Session_Status, on the caller's thread, so the caller
 * may read them after those calls without any locking. Fields named reserved* are private.
 */
typedef struct wsdsSession_t {
    uint32_t magic;             /* 0: marks a live record */
    uint32_t reserved0;         /* 4 */
    uint32_t reserved1;         /* 8 */
    uint32_t sessionState;      /* 12: one of WSDS_STATE_* */
    uint32_t reserved2;         /* 16 */
    int32_t progressTotal;      /* 20: size of the firmware file in bytes, 0 until it is requested */
    int32_t progressDone;       /* 24: bytes of it acknowledged by the loader */
    uint8_t reserved3[76];      /* 28 */
    char statusText[WSDS_STATUS_TEXT_SIZE]; /* 104: zero-terminated unless all 64 bytes are text */
} wsdsSession_t;
typedef wsdsSession_t* pwsdsSession_t;

#if defined(__cplusplus)
static_assert(offsetof(wsdsSession_t, sessionState) == 12, "sessionState at 12");
static_assert(offsetof(wsdsSession_t, progressTotal) == 20, "progressTotal at 20");
static_assert(offsetof(wsdsSession_t, progressDone) == 24, "progressDone at 24");
static_assert(offsetof(wsdsSession_t, statusText) == 104, "statusText at 104");
#else
_Static_assert(offsetof(wsdsSession_t, sessionState) == 12, "sessionState at 12");
_Static_assert(offsetof(wsdsSession_t, progressTotal) == 20, "progressTotal at 20");
_Static_assert(offsetof(wsdsSession_t, progressDone) == 24, "progressDone at 24");
_Static_assert(offsetof(wsdsSession_t, statusText) == 104, "statusText at 104");
#endif

/*
 * command WSDS_SERVER_START: serve one update file to the loader. folder (borrowed) names either the
 * update file itself (a readable file named "*.uld"), whose folder is then served with nothing but that file and "keyset1.txt", or a
 * folder, of which "keyset1.txt" and the files named "*.uld" are served. Any other name the loader asks
 * for is answered with TFTP error 1 (file not found) and a log line. A session succeeds only when the
 * update file went out whole, byte for byte. logPath (borrowed; NULL or empty for no log) names the
 * library's log: each start begins it afresh, readable by its owner only, and keeps the previous one
 * as logPath + ".1"; it stays below 1 MiB. Starting again replaces what the running server serves and
 * its log; a start with nothing servable leaves a running server as it was. Returns WSDS_RESULT_OK,
 * WSDS_RESULT_NOT_ACCESSIBLE (no such file or folder, or it cannot be read) or WSDS_RESULT_ERROR.
 * command WSDS_SERVER_STOP (folder and logPath ignored, pass NULL): ends every running session's
 * transfer, waits for its thread and closes the log. Session records stay valid until
 * wSDS_Session_Stop. Returns WSDS_RESULT_OK, also when the server was not running.
 */
WSDS_API uint32_t WSDS_CALL wSDS_Server_Control(uint32_t command, const char* folder, const char* logPath);

/*
 * Opens the serial port named by description ("com:COM<n>:<baud>:N81", borrowed) for this process
 * alone (no other process can open it while the session holds it) and waits there for
 * the loader's requests on the library's own thread. reserved must be 0. Returns the session record
 * (owned by the library, see above) or NULL when the description is malformed, the server is not
 * running or memory ran out. A port that cannot be opened still yields a record, in state
 * WSDS_STATE_PORT_ERROR.
 */
WSDS_API pwsdsSession_t WSDS_CALL wSDS_Session_Start(const char* description, uint32_t reserved);

/* Refreshes the record's published fields and returns its state; WSDS_STATE_INTERNAL_ERROR for a
 * pointer that is not a live session. */
WSDS_API uint32_t WSDS_CALL wSDS_Session_Status(pwsdsSession_t session);

/* Ends the session (an unfinished transfer is abandoned), closes its port and frees the record.
 * Returns WSDS_RESULT_OK, or WSDS_RESULT_ERROR for a pointer that is not a live session (a second
 * stop of the same session included). */
WSDS_API uint32_t WSDS_CALL wSDS_Session_Stop(pwsdsSession_t session);

#ifdef __cplusplus
}
#endif

#endif
