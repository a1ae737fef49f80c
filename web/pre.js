// The page's side of the game, run before the game starts: the preferences' folder kept in the
// browser's persistent storage (IndexedDB), sound resumed on the first touch as browsers require,
// full screen on the first tap of a touch screen, and a hidden page silenced and saved.

// Where the game's preference store and device id live: $HOME/.local/share/golazor, HOME being
// the browser runtime's /home/web_user.
var golazorDataDir = '/home/web_user/.local/share/golazor';

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdirTree(golazorDataDir);
  FS.mount(IDBFS, {}, golazorDataDir);
  addRunDependency('golazor-storage');
  // The game starts on what was stored, or on nothing when the store cannot be read.
  FS.syncfs(true, function (error) {
    if (error) golazorStorageFailed('read', error);
    removeRunDependency('golazor-storage');
  });
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
  // The game writes its preferences to the folder at the end of a frame; they reach IndexedDB
  // within a second, and at once when the page is hidden or left.
  setInterval(function () { golazorSave(); }, 1000);
});

var golazorSaving = false, golazorSaveAgain = false, golazorStorageReported = false;

// A store that cannot be written (private mode, quota) keeps the game's values in memory; the
// player hears of it once.
function golazorStorageFailed(what, error) {
  if (golazorStorageReported) return;
  golazorStorageReported = true;
  console.warn('Golazor: the browser\'s storage cannot be ' + (what === 'read' ? 'read' : 'written') +
               '; preferences are kept for this visit only (' + error + ')');
}

function golazorSave() {
  if (golazorSaving) {
    golazorSaveAgain = true;
    return;
  }
  golazorSaving = true;
  FS.syncfs(false, function (error) {
    golazorSaving = false;
    if (error) golazorStorageFailed('write', error);
    if (golazorSaveAgain) {
      golazorSaveAgain = false;
      golazorSave();
    }
  });
}

function golazorAudioContext() {
  return Module['SDL2'] && Module['SDL2'].audioContext;
}

// Browsers start sound suspended until the player touches the page.
function golazorFirstGesture(event) {
  var context = golazorAudioContext();
  if (context && context.state === 'suspended' && !document.hidden) context.resume();
  if (event.pointerType === 'touch' && !document.fullscreenElement && document.documentElement.requestFullscreen) {
    document.documentElement.requestFullscreen().then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(function () {});
  }
}
window.addEventListener('pointerup', golazorFirstGesture);
window.addEventListener('keydown', golazorFirstGesture);

// A hidden page (another tab or app, a locked phone) is silent and has saved what it holds; the
// game itself stops its run (see the frame loop).
document.addEventListener('visibilitychange', function () {
  var context = golazorAudioContext();
  if (document.hidden) {
    if (context) context.suspend();
    golazorSave();
  } else if (context) {
    context.resume();
  }
});
window.addEventListener('pagehide', function () { golazorSave(); });

// The game has quit: silent, and saved at once (the page's own script calls it).
Module['golazorQuitPage'] = function () {
  var context = golazorAudioContext();
  if (context) context.suspend();
  golazorSave();
};
