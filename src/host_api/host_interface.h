/* The host's plug-in interface: the global services that the animation program offers a
 * plug-in, each a plain C struct of function pointers, and the global function that hands
 * them out by name. This is the module's binary interface, so it holds only C types and
 * can be included from C as well as from any layer of the library. */
#ifndef NIMBREL_HOST_HOST_INTERFACE_H
#define NIMBREL_HOST_HOST_INTERFACE_H

#ifdef __cplusplus
namespace nimbrel {
extern "C" {
#endif

/* Service names as passed to the global function. */
#define NB_GLOBAL_DISPLAY_INFO "Host Display Info"
#define NB_GLOBAL_SCENE_INFO "LW Scene Info"
#define NB_GLOBAL_ITEM_INFO "LW Item Info"
#define NB_GLOBAL_DIRECTORY_INFO "Directory Info"
#define NB_GLOBAL_PLAY_SERVICES "NBPlayServices"

/* Use modes of the global function. A transient look-up is valid until control returns to
 * the host; acquire and release bracket a longer use. Hosts may treat all three alike. */
#define NB_GLOBAL_TRANSIENT 0
#define NB_GLOBAL_ACQUIRE 1
#define NB_GLOBAL_RELEASE 2

/* Returns the service's struct, or NULL when the host does not offer it. */
typedef void* (*HostGlobalFunc)(const char* serviceName, int useMode);

/* An item of the host's scene; NULL is "none". Valid for one activation only. */
typedef void* HostItemID;

/* Item types of the item service. */
#define NB_ITEM_OBJECT 0
#define NB_ITEM_LIGHT 1
#define NB_ITEM_CAMERA 2

/* Parameter codes of HostItemInfo.param: the three axes of the item's world rotation
 * (rows of its rotation matrix) and its world position. */
#define NB_PARAM_RIGHT 2
#define NB_PARAM_UP 3
#define NB_PARAM_FORWARD 4
#define NB_PARAM_WORLD_POSITION 8

/* "Host Display Info": the host's main window, parent of the editor's dialog, and the
 * thread that owns it (whose other top-level windows are disabled while the editor runs). */
typedef struct HostDisplayInfo {
    void* mainWindow;
    unsigned long mainThread;
} HostDisplayInfo;

/* "LW Scene Info". */
typedef struct HostSceneInfo {
    double (*framesPerSecond)(void);
} HostSceneInfo;

/* "LW Item Info". first(type, NULL) gives the first item of a type, next(item) the next
 * item of the same type; both give NULL at the end. name gives NULL for an unknown item,
 * type -1. param writes three doubles for the code at the time in seconds; unknown items
 * and codes give zeros. */
typedef struct HostItemInfo {
    HostItemID (*first)(int type, HostItemID owner);
    HostItemID (*next)(HostItemID item);
    const char* (*name)(HostItemID item);
    int (*type)(HostItemID item);
    void (*param)(HostItemID item, int code, double time, double out[3]);
} HostItemInfo;

/* "Directory Info": lookup("Content") gives the content directory; unknown kinds give NULL. */
typedef struct HostDirectoryInfo {
    const char* (*lookup)(const char* kind);
} HostDirectoryInfo;

/* "NBPlayServices", offered by the playback plug-in. Its first function is called without
 * arguments when the editor closes with OK; it tells the playback side to pick up the new
 * motion files. */
typedef struct PlayServices {
    void (*editorClosed)(void);
} PlayServices;

/* "Nimbrel Editor Options": offered by our own hosts (the command-line tool, the test hosts),
 * never by the animation program. It carries what the user asked on the host's command line
 * to the editor's window run and takes back the run's messages and outcome. A module that
 * finds no such service behaves as it does in the animation program. */
#define NB_GLOBAL_EDITOR_OPTIONS "Nimbrel Editor Options"

/* Kinds of the run's messages. */
#define NB_MESSAGE_NOTE 0   /* something to know; the run goes on */
#define NB_MESSAGE_ERROR 1  /* what went wrong */
#define NB_MESSAGE_PLAIN 2  /* a line of its own, e.g. what a project load could not use */
#define NB_MESSAGE_RESULT 3 /* a result, for the host's standard output */

/* Outcomes of the run, as the tool's exit statuses. */
#define NB_RUN_DONE 0         /* closed, or the picture written */
#define NB_RUN_WRITE_FAILED 1 /* the picture could not be written */
#define NB_RUN_REFUSED 2      /* wrong input, an unreadable project, or no display */

typedef struct EditorOptions {
    const char* project;        /* NULL: the project open last is offered */
    const char* settingsFolder; /* NULL: the user's own folder; "": kept in memory only */
    int scale;                  /* 1 to 4; 0: from the display */
    int hasStart, start;        /* frame overrides, applied after the project is loaded */
    int hasStop, stop;
    unsigned oversampling;      /* 0: the project's */
    unsigned threads;           /* 0: the machine's processor count */
    int quiet;                  /* no notes and no result lines */
    const char* screenshot;     /* NULL: open the window; else write its picture (PNG) there */
    int hasFrame, frame;        /* with screenshot: the frame to play to */
    const char* page;           /* with screenshot: the item type whose page is shown */
    const char* videoDriver;    /* NULL: the display's own choice (tests: "offscreen") */
    int closeWhenShown;         /* the window is closed as its close box closes it, once shown */
    void (*message)(int kind, const char* text);
    void (*finished)(int outcome);
} EditorOptions;

/* The global function of the current activation (NULL outside one). */
void SetHostGlobalFunction(HostGlobalFunc global);
HostGlobalFunc GetHostGlobalFunction(void);

/* Transient look-up through the current global function; NULL without one. */
void* LookUpHostGlobal(const char* serviceName);

#ifdef __cplusplus
}  /* extern "C" */
}  /* namespace nimbrel */
#endif

#endif /* NIMBREL_HOST_HOST_INTERFACE_H */
