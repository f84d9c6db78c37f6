#include "DefaultVocabulary.h"

#include "CorrectionStore.h"

const QStringList& defaultVocabulary()
{
    static const QStringList terms = {
        QStringLiteral("Kubernetes"), QStringLiteral("Docker"), QStringLiteral("Deployment"),
        QStringLiteral("Staging"), QStringLiteral("Production"), QStringLiteral("CI/CD"),
        QStringLiteral("Pipeline"), QStringLiteral("Container"), QStringLiteral("Microservice"),
        QStringLiteral("Microservices"), QStringLiteral("Load Balancer"), QStringLiteral("Load Balancing"),
        QStringLiteral("Ingress"), QStringLiteral("Cluster"), QStringLiteral("Repository"),
        QStringLiteral("Branch"), QStringLiteral("Merge"), QStringLiteral("Pull Request"),
        QStringLiteral("Commit"), QStringLiteral("Push"), QStringLiteral("Rebase"),
        QStringLiteral("Cherry-Pick"), QStringLiteral("Stash"), QStringLiteral("GitHub"),
        QStringLiteral("GitLab"), QStringLiteral("Refactoring"), QStringLiteral("Debugging"),
        QStringLiteral("Framework"), QStringLiteral("Library"), QStringLiteral("API"),
        QStringLiteral("Endpoint"), QStringLiteral("Frontend"), QStringLiteral("Backend"),
        QStringLiteral("Middleware"), QStringLiteral("SDK"), QStringLiteral("TypeScript"),
        QStringLiteral("JavaScript"), QStringLiteral("Swift"), QStringLiteral("Python"),
        QStringLiteral("Rust"), QStringLiteral("AWS"), QStringLiteral("Azure"),
        QStringLiteral("CloudFront"), QStringLiteral("Lambda"), QStringLiteral("S3"),
        QStringLiteral("Terraform"), QStringLiteral("Ansible"), QStringLiteral("Grafana"),
        QStringLiteral("Prometheus"), QStringLiteral("Monitoring"), QStringLiteral("Cache"),
        QStringLiteral("Queue"), QStringLiteral("Webhook"), QStringLiteral("Payload"),
        QStringLiteral("Token"), QStringLiteral("Authentication"), QStringLiteral("Authorization"),
        QStringLiteral("OAuth"), QStringLiteral("JWT"), QStringLiteral("REST"),
        QStringLiteral("GraphQL"), QStringLiteral("gRPC"), QStringLiteral("WebSocket"),
        QStringLiteral("deployed"), QStringLiteral("gemerged"), QStringLiteral("committed"),
        QStringLiteral("gepusht"), QStringLiteral("gerefactored"), QStringLiteral("reviewt"),
        QStringLiteral("getriggert"), QStringLiteral("gebuildet"), QStringLiteral("gecacht"),
        QStringLiteral("geloggt"),
    };
    return terms;
}

int seedDefaultVocabularyIfNeeded(CorrectionStore* store, const QLoggingCategory& category)
{
    if (!store || store->isReadOnly())
        return 0;
    const auto existing = store->allVocabularyTerms();
    if (existing && !existing->isEmpty())
        return 0;
    for (const QString& term : defaultVocabulary())
        store->addVocabularyTerm(term);
    const auto count = long(defaultVocabulary().size());
    qCInfo(category, "[Talvinko] Seeded %ld default vocabulary terms", count);
    return int(count);
}
