// JS functions the game links: SDL's Web Audio code calls emscripten's
// autoResumeAudioContext and dynCall, which are linked only when something asks for it.
mergeInto(LibraryManager.library, {
  vt_web_link_audio__deps: ["$autoResumeAudioContext", "$dynCall"],
  vt_web_link_audio: function () {},
});
