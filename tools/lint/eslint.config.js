// The rules for every tracked JavaScript file (tools/lint/lint.sh passes the
// list): ESLint's recommended rules, with the globals of where each file runs.
// A file with a top-level import or export is an ES module; any other is a
// CommonJS module under node, or a classic script in a browser or a worker.
'use strict';
const fs = require('node:fs');
const js = require('@eslint/js');
const globals = require('globals');

function isEsModule(file) {
  const text = fs.readFileSync(file, 'utf8');
  return /^(import|export)\b/m.test(text);
}

module.exports = [
  js.configs.recommended,
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    languageOptions: { ecmaVersion: 2022, sourceType: 'commonjs', globals: globals.node },
    rules: {
      'no-unused-vars': ['error', { args: 'after-used', argsIgnorePattern: '^_', caughtErrors: 'none' }],
      eqeqeq: ['error', 'always', { null: 'ignore' }],
      'no-var': 'error',
      'prefer-const': 'error',
    },
  },
  // The page, served to browsers, and its engine worker (a classic script).
  { files: ['web/**'], ignores: ['web/serve.js'], languageOptions: { sourceType: 'script', globals: globals.browser } },
  // The engine module runs both in node and in browsers, its engine worker
  // as a classic script in a worker.
  { files: ['js/**'], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
  { files: ['js/engine_worker.js'], languageOptions: { sourceType: 'script', globals: globals.worker } },
  // The browser tests' callbacks run inside the page.
  { files: ['tests/web/**', 'tests/npm/**'], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
  // The engine's --pre-js runs inside emscripten's runtime, in its ES5 style,
  // beside the runtime's own names and the engine's exported functions.
  {
    files: ['**/web_input.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser,
        Module: 'readonly',
        HEAPU8: 'readonly',
        intArrayFromString: 'readonly',
        _malloc: 'readonly',
        _free: 'readonly',
        _talvik_input_line: 'readonly',
        _talvik_input_end: 'readonly',
      },
    },
    rules: { 'no-var': 'off' },
  },
  { files: [(file) => isEsModule(file)], languageOptions: { sourceType: 'module' } },
];
