// The JavaScript side of the command-line queue of web_input.h, on the
// module object: talvikSendLine(line) queues one command line (a string,
// sent as UTF-8, or the bytes of a Uint8Array, without the line end) and
// talvikEndInput() ends the input, after which the engine quits once the
// lines before it are handled.
Module['talvikSendLine'] = function (line) {
  var bytes = typeof line === 'string' ? intArrayFromString(line, true) : line;
  var address = _malloc(bytes.length + 1);
  HEAPU8.set(bytes, address);
  _talvik_input_line(address, bytes.length);
  _free(address);
};

Module['talvikEndInput'] = function () {
  _talvik_input_end();
};
