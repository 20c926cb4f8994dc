// The audio thread's side of the speaker: plays the samples the program makes on the page
// (web/game.js), keeping a little ahead. Whenever fewer samples are queued and asked for than
// `aheadSamples`, it asks the page for another block; a block that comes late is played as
// silence rather than holding the audio back.
'use strict';

class SpeakerFeed extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { blockSamples, aheadSamples } = options.processorOptions;
    this.blockSamples = blockSamples;
    this.aheadSamples = aheadSamples;
    this.blocks = [];
    this.offset = 0;  // in the first block
    this.queued = 0;
    this.asked = 0;
    this.port.onmessage = (event) => {
      this.asked = Math.max(0, this.asked - this.blockSamples);
      this.blocks.push(event.data);
      this.queued += event.data.length;
    };
    this.askAhead();
  }

  askAhead() {
    while (this.queued + this.asked < this.aheadSamples) {
      this.port.postMessage(this.blockSamples);
      this.asked += this.blockSamples;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let at = 0;
    while (at < out.length && this.blocks.length > 0) {
      const block = this.blocks[0];
      const count = Math.min(out.length - at, block.length - this.offset);
      out.set(block.subarray(this.offset, this.offset + count), at);
      at += count;
      this.offset += count;
      this.queued -= count;
      if (this.offset === block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    out.fill(0, at);
    this.askAhead();
    return true;
  }
}

registerProcessor('speaker-feed', SpeakerFeed);
