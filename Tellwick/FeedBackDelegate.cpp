/*
 * Empty default bodies, so a subclass overrides only the outcomes it needs.
 */
#include "FeedBackDelegate.h"

FeedBackDelegate::~FeedBackDelegate() = default;

void FeedBackDelegate::feedbackDidSendSuccess(FeedBack*) {}

void FeedBackDelegate::feedbackDidSendFailed(FeedBack*, long) {}
