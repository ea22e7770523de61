// v-model on the generated Vue factory's inputs, mounted in a DOM: after a
// real click or input event the parent's model holds what the element shows.
import assert from 'node:assert/strict';
import test from 'node:test';

import { JSDOM } from 'jsdom';

import { importGenerated, writeArtifacts } from './artifact_support.mjs';

// Vue and its test utilities read the DOM globals when they load.
const { window } = new JSDOM('<!doctype html><html><body></body></html>', { pretendToBeVisual: true });
for (const name of ['window', 'document', 'navigator', 'Node', 'Element', 'HTMLElement', 'SVGElement', 'Event', 'MouseEvent']) {
  Object.defineProperty(globalThis, name, { configurable: true, writable: true, value: name === 'window' ? window : window[name] });
}
const { defineComponent, h, nextTick, ref } = await import('vue');
const { mount } = await import('@vue/test-utils');

const { dir } = writeArtifacts({ jsxFramework: 'vue', outExtension: 'mjs', forceImportExtension: true });
const { styled } = await importGenerated(dir, 'jsx/index');

// A parent holding `model` and binding it to a styled input with v-model's
// two props; `type` travels as an attribute, as in a template.
function mountWithModel(initial, attrs) {
  const model = ref(initial);
  const Parent = defineComponent({
    render: () => h(styled.input, { ...attrs, modelValue: model.value, 'onUpdate:modelValue': (v) => (model.value = v) }),
  });
  return { wrapper: mount(Parent, { attachTo: document.body }), model };
}

test('a checkbox model follows the box through real clicks', async () => {
  const { wrapper, model } = mountWithModel(false, { type: 'checkbox' });
  const box = wrapper.find('input').element;
  assert.equal(box.checked, false);
  for (const expected of [true, false, true]) {
    box.click();
    await nextTick();
    assert.equal(box.checked, expected);
    assert.equal(model.value, expected);
  }
  // The model set from outside reaches the box.
  model.value = false;
  await nextTick();
  assert.equal(box.checked, false);
  wrapper.unmount();
});

test('a text input model follows input events', async () => {
  const { wrapper, model } = mountWithModel('a', { type: 'text' });
  const input = wrapper.find('input');
  assert.equal(input.element.value, 'a');
  await input.setValue('typed');
  assert.equal(model.value, 'typed');
  model.value = 'set';
  await nextTick();
  assert.equal(input.element.value, 'set');
  wrapper.unmount();
});
