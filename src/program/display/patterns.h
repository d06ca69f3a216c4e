// The step routines of the twenty patterns. Each draws one small increment
// and returns; each keeps its own state, zero at program start, for the
// whole run.
#pragma once

namespace glw {

// Text patterns.
void BlewPieStep();
void RandomSpotsStep();
void DizzyStep();
void TreeStep();
// Graphics patterns.
void MeteorSquaredStep();
void ThirdShapeStep();
void TimedTunnelStep();
void RainOnTheWindowStep();
void SymmetryStep();
void RandomizePalette(int attribute);
void LaceStep();
void PaintSplatterStep();
void FingerPaintStep();
void BubblesStep();
void BoxesStep();
void FiligreeStep();
void RovingBoxesStep();
void LedgesStep();
void SticksStep();

// Every pattern's state back to program start, for tests; one per file.
void ResetTextPatterns();
void ResetTree();
void ResetShapeWalkPatterns();
void ResetScatterPatterns();
void ResetSymmetry();
void ResetMirrorWalkPatterns();
void ResetBouncePatterns();
void ResetPatternStates();

}  // namespace glw
